/*
 * Finds or becomes the instance that later starts talk to, through a QLocalSocket whose name comes
 * from nomePadrao. iniciar first tries to connect to that name, and only when nobody answers does
 * it listen there. A later start connects and sends PEDIDO, which novaConexao turns into the
 * ativacaoPedida signal. The probing calls block for up to their waiting time, while the listening
 * side needs the event loop to run.
 */
#include "ui/main/InstanciaUnica.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QWidget>

#include <unistd.h>

namespace zeda {
namespace {

const QByteArray PEDIDO = QByteArrayLiteral("ativar\n");

// Keeps the display's name from adding path separators or odd characters to the file name: ":0"
// becomes "_0", "wayland-0" stays as it is.
QString semCaracteresEspeciais(QString texto)
{
    static const QRegularExpression especiais(QStringLiteral("[^A-Za-z0-9_.-]"));
    return texto.replace(especiais, QStringLiteral("_"));
}

}  // namespace

InstanciaUnica::InstanciaUnica(QString nome, QObject* parent) : QObject(parent), m_nome(std::move(nome))
{
}

// The server is a child of this object, so QObject's destructor deletes it.
InstanciaUnica::~InstanciaUnica() = default;

QString InstanciaUnica::nomePadrao()
{
    QString display = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (display.isEmpty()) display = qEnvironmentVariable("DISPLAY");
    display = semCaracteresEspeciais(display);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A variable that names a missing folder is treated as unset, since no socket could be created
    // there.
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("zeda-console-%1.sock").arg(display));
    // The temporary folder is shared: the user's id keeps users apart.
    return QDir(QDir::tempPath()).filePath(QStringLiteral("zeda-console-%1-%2.sock").arg(::getuid()).arg(display));
}

bool InstanciaUnica::iniciar(bool outraInstancia, int esperaMs)
{
    if (!outraInstancia) {
        // The only way to true: another instance accepted the connection and this process should
        // end.
        if (avisarExistente(esperaMs)) return true;
    } else if (existente(esperaMs)) {
        return false;
    }
    // Without the socket the console still runs, only not as the single
    // instance.
    escutar();
    return false;
}

// Connects and leaves without writing, so the other instance sees a connection but no request and
// its window stays where it is.
bool InstanciaUnica::existente(int esperaMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_nome);
    if (!socket.waitForConnected(esperaMs)) return false;
    socket.disconnectFromServer();
    return true;
}

bool InstanciaUnica::escutando() const
{
    return m_servidor && m_servidor->isListening();
}

bool InstanciaUnica::avisarExistente(int esperaMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_nome);
    if (!socket.waitForConnected(esperaMs)) return false;
    socket.write(PEDIDO);
    // Pushes the request out before the socket is closed; no event loop needs to run for it.
    socket.waitForBytesWritten(esperaMs);
    socket.disconnectFromServer();
    return true;
}

bool InstanciaUnica::escutar()
{
    if (!m_servidor) {
        m_servidor = new QLocalServer(this);
        // Limits the socket to the same user. It must be set before listen, which creates the
        // socket with these permissions.
        m_servidor->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_servidor, &QLocalServer::newConnection, this, &InstanciaUnica::novaConexao);
    }
    if (m_servidor->listen(m_nome)) return true;
    // Nobody answered avisarExistente, so a socket file still there belongs to
    // a console that ended without removing it.
    if (m_servidor->serverError() != QAbstractSocket::AddressInUseError) return false;
    QLocalServer::removeServer(m_nome);
    return m_servidor->listen(m_nome);
}

void InstanciaUnica::novaConexao()
{
    // One signal may stand for several waiting connections, so all of them are taken.
    while (QLocalSocket* socket = m_servidor->nextPendingConnection()) {
        // Each socket frees itself when the other side leaves; otherwise they would pile up until
        // the server is deleted.
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains(PEDIDO)) emit ativacaoPedida();
        });
    }
}

void trazerParaFrente(QWidget& janela)
{
    // Clears only the minimised bit, so a window that was maximised before comes back maximised.
    if (janela.isMinimized()) janela.setWindowState(janela.windowState() & ~Qt::WindowMinimized);
    janela.show();
    janela.raise();
    janela.activateWindow();
}

}  // namespace zeda
