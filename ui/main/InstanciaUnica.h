#pragma once

// One interactive console per user and desktop session: the first instance
// listens on a local socket named after the user and the display; a later one
// that finds it asks it to come to the front and ends.
//
// User-interface thread only.

#include <QObject>
#include <QString>

class QLocalServer;
class QWidget;

namespace zeda {

class InstanciaUnica : public QObject {
    Q_OBJECT

public:
    // `nome` names the socket; nomePadrao() is the console's.
    explicit InstanciaUnica(QString nome, QObject* parent = nullptr);
    ~InstanciaUnica() override;

    // The socket of this user's console on this display: in XDG_RUNTIME_DIR
    // when set, else in the temporary folder with the user's name.
    static QString nomePadrao();

    // What a start does about other instances. Without `outraInstancia`
    // (the switch "d") a running instance is asked to come to the front and
    // true is returned: this process should end. Otherwise this instance
    // listens, so that later starts find it, unless another one already does
    // (a further instance started with "d" leaves the first one answering).
    // Returns false: this process goes on.
    bool iniciar(bool outraInstancia, int esperaMs = 1000);

    // Asks a running instance to come to the front; true when one answered
    // the connection (this process should then end).
    bool avisarExistente(int esperaMs = 1000) const;
    // True when a running instance accepts connections; it is asked nothing.
    bool existente(int esperaMs = 1000) const;
    // Starts listening; a socket left behind by a process that ended is
    // replaced. False when listening fails.
    bool escutar();
    bool escutando() const;

signals:
    // A later start asked this instance to come to the front.
    void ativacaoPedida();

private:
    void novaConexao();

    QString m_nome;
    QLocalServer* m_servidor = nullptr;
};

// Restores a minimised window (keeping it maximised when it was) and brings it
// to the front.
void trazerParaFrente(QWidget& janela);

}  // namespace zeda
