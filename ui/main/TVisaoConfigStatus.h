#pragma once

// "Ver config/status": the bottom panel that reads the selected device's
// configurations 1 to 16 and status words 1 to 4 and shows them in two grids.
// Only devices whose server is this workstation are read.
//
// User-interface thread only; the reads block it (they are short exchanges
// with one device).

#include <QGroupBox>

#include <string>

class QTableWidget;

namespace zeda {

class TVisaoConfigStatus : public QGroupBox {
    Q_OBJECT

public:
    explicit TVisaoConfigStatus(QWidget* parent = nullptr);

    // Reads the device at `endereco` ("IP" or "IP:porta") of model
    // `modelo` whose server is `servidor`, and fills the grids.
    void atualizar(const QString& modelo, const QString& endereco, const QString& servidor);
    void limpar();
    // The title "Configurações" in the current language.
    void tituloPadrao();

    // The address the servers are compared with: the first IPv4 address of an
    // interface that is up and not loopback, else the loopback address.
    static QString ipLocal();

protected:
    void changeEvent(QEvent* event) override;

private:
    // What the title says; it follows the language.
    enum class Titulo { Padrao, NaoAplicavel, ServidorDiferente, ErroAoLer };

    void definirTitulo(Titulo titulo);
    void ler(const std::string& ip, std::uint16_t porta);

    Titulo m_titulo = Titulo::Padrao;

    QTableWidget* m_configuracoes;
    QTableWidget* m_status;
};

}  // namespace zeda
