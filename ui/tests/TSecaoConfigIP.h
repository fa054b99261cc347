#pragma once

// The "Config. IP" page of the tests window: gives the device a new address
// (with netmask and gateway on the models that take them) and sets or clears
// one of its server entries, addressing the commands by serial number so that
// they reach a device whose address is unknown (broadcast) or wrong for this
// network; refuses an address something already answers on, finds the
// server's MAC by ARP for the models that need it, reads the serial number
// back at the new address and shows the device's current settings.
//
// User-interface thread only; the ARP and name lookups block it briefly.

#include "protocol/wire/Codec.h"
#include "ui/tests/TSecaoTestes.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTimer;

namespace zeda {

class TSecaoConfigIP : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoConfigIP(TContextoTestes& contexto, QWidget* parent = nullptr);

    void AoAtivar() override;
    void AoDesativar() override;
    void AoSelecionar() override;
    void AoMudarEndereco() override;
    void AoMostrarPagina() override;
    void AoFechar() override;
    void Retraduzir() override;

private:
    void criarControles();
    void ligarEventos();

    void configurar();
    void limpar();
    // Reads the device's network settings into the current group (server
    // entry 0 only).
    void atualizarAtual(int aba);
    void escolherEnderecoLocal();
    void buscarMac();
    bool macNecessario() const;
    void mostrarTeste(const QString& texto);
    void atualizarTerminalAtual();

    // Check boxes and fields.
    void aoEstaMaquina();
    void aoServidorAlterado();
    void aoAutomatico();
    void aoUsaGatewayVTR1();
    void aoGatewayVTR1Alterado();
    void aoUsaGateway();
    void aoNenhumGateway();
    void aoMascara();
    void aoAlterarTerminal();
    void regraGatewayVTR1();
    // A valid address starts the lookup timer; anything else shows dashes.
    void agendarBusca(const QString& endereco);

    QLabel* m_teste = nullptr;
    QRadioButton* m_broadcast = nullptr;
    QRadioButton* m_ipAtual = nullptr;
    QLineEdit* m_numSerie = nullptr;
    QCheckBox* m_alterarTerminal = nullptr;
    QLineEdit* m_ipTerminal = nullptr;
    QCheckBox* m_mascara = nullptr;
    QLineEdit* m_mascaraEdit = nullptr;
    QCheckBox* m_usaGateway = nullptr;
    QLineEdit* m_gateway = nullptr;
    QCheckBox* m_nenhumGateway = nullptr;
    QCheckBox* m_alterarServidor = nullptr;
    QComboBox* m_servidor = nullptr;
    QCheckBox* m_estaMaquina = nullptr;
    QComboBox* m_indServidor = nullptr;
    QPushButton* m_limpar = nullptr;
    QLabel* m_macRotulo = nullptr;
    QLineEdit* m_mac = nullptr;
    QCheckBox* m_macAutomatico = nullptr;
    QCheckBox* m_usaGatewayVTR1 = nullptr;
    QLineEdit* m_gatewayVTR1 = nullptr;
    QPushButton* m_configurar = nullptr;
    QGroupBox* m_grupoAtual = nullptr;
    QLineEdit* m_terminalAtu = nullptr;
    QLineEdit* m_mascaraAtu = nullptr;
    QLineEdit* m_servidorAtu = nullptr;
    QLineEdit* m_macAtu = nullptr;
    QLineEdit* m_gatewayAtu = nullptr;
    QTabBar* m_abasServidor = nullptr;
    QTimer* m_timerMac = nullptr;
    // Labels that follow their fields' visibility.
    QLabel* m_rotuloEnviar = nullptr;
    QLabel* m_rotuloSerie = nullptr;
    QLabel* m_rotuloIndice = nullptr;
    QLabel* m_rotuloTerminalAtu = nullptr;
    QLabel* m_rotuloMascaraAtu = nullptr;
    QLabel* m_rotuloServidorAtu = nullptr;
    QLabel* m_rotuloMacAtu = nullptr;
    QLabel* m_rotuloGatewayAtu = nullptr;

    std::vector<Ipv4> m_locais;
    Mac m_macServidor{};
    bool m_macAchado = false;
};

}  // namespace zeda
