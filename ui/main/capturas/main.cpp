// zeda-screenshots: draws every window of the console into PNG files for
// review, the main window against whatever fleet answers on the network it
// runs in (scripts/screenshots starts one in a private namespace).
//
// Usage: zeda-screenshots OUTPUT_FOLDER [--port P] [--network A.B.C.D/N]

#include "app/ColunasEquipamento.h"
#include "ui/common/Mensagens.h"
#include "ui/common/TAplicacaoZEDA.h"
#include "support/Caminhos.h"
#include "ui/main/OpcoesZEDA.h"
#include "ui/main/TFormAtualizaFirmware.h"
#include "ui/main/TFormResumoAtualizacao.h"
#include "ui/main/TBarraStatus.h"
#include "ui/common/TFormExpandeOpcoes.h"
#include "ui/main/TFormComparacaoFrota.h"
#include "ui/main/TFormConfiguracoes.h"
#include "ui/main/TFormConfiguracoesBusca.h"
#include "ui/main/TFormConfirmacao.h"
#include "ui/main/TFormEntrarSenha.h"
#include "ui/main/TFormMostrarGrupo.h"
#include "ui/main/TFormNovoEquipamento.h"
#include "ui/main/TFormProtegerChave.h"
#include "ui/main/TFormZEDAPrincipal.h"
#include "ui/main/TListaEquipamentos.h"
#include "ui/tests/TFormTestes.h"
#include "ui/tests/TSecaoArquivos.h"
#include "ui/tests/TSecaoConfiguracao.h"
#include "ui/common/TNotificador.h"
#include "ui/common/TBrevanorGrid.h"
#include "support/TGrade.h"
#include "app/TextoNotificacao.h"
#include "support/GrayImage.h"

#include <QAction>
#include <QBuffer>
#include <QTabWidget>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QGroupBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QToolButton>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zeda;

// Set once by main before the first picture. The PNG files, the scratch ZEDA.ini and the files of
// the firmware run all go below it.
QDir g_saida;
// Pictures that could not be written, and missing things a section counts as failures. The run
// goes on after one; main turns a count above zero into exit code 1.
int g_falhas = 0;

// Runs the event loop until `pronto` holds or `ms` have passed. The condition is tested first, so
// one already true returns without handling an event. The caller is not told which of the two
// ended the wait and goes on either way.
void esperar(const std::function<bool()>& pronto, int ms = 20000)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!pronto() && relogio.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The condition never holds, so this always lasts the full time. Unlike a sleep it keeps timers,
// repaints and network replies going, which also means that slots can run inside it.
void pausa(int ms)
{
    esperar([] { return false; }, ms);
}

// Saves the window as `nome` plus ".png" in the output folder and prints the path, replacing a
// picture of that name from an earlier run.
void gravar(QWidget& janela, const char* nome)
{
    // Lets pending layout and painting finish before the grab. Because events run here, a timer
    // slot that calls gravar can be entered again unless it guards against it.
    pausa(150);
    const QString arquivo = g_saida.filePath(QString::fromLatin1(nome) + QStringLiteral(".png"));
    if (janela.grab().save(arquivo, "PNG")) {
        std::printf("%s\n", arquivo.toLocal8Bit().constData());
    } else {
        std::fprintf(stderr, "could not write %s\n", arquivo.toLocal8Bit().constData());
        ++g_falhas;
    }
}

// A dialog that shows itself modally: drawn and closed from a timer.
void gravarModal(const char* nome, const std::function<void()>& abrir)
{
    // Must be set before `abrir`, which does not return while the dialog is open; the timer then
    // fires inside the dialog's own event loop. `nome` is captured as a bare pointer, so it has to
    // outlive the timer, as the string literals passed here do.
    QTimer::singleShot(400, qApp, [nome] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            gravar(*modal, nome);
            // Ends the dialog's event loop, which is what lets `abrir` return.
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        }
    });
    abrir();
}

// Opens a main window and waits, up to the default 20 seconds, for its first reload, so that
// pictures show a filled list. The caller owns the window and closes it by resetting the pointer.
std::unique_ptr<TFormZEDAPrincipal> abrirPrincipal(OpcoesZEDA opcoes)
{
    auto janela = std::make_unique<TFormZEDAPrincipal>(std::move(opcoes));
    janela->resize(1000, 560);
    janela->show();
    esperar([&janela] { return janela->recargas() >= 1; });
    return janela;
}

// Searches all descendants for one with both this object name and this type, and gives null if
// there is none. The names are those set in the windows, so a control renamed there must be
// renamed here too.
template <class T> T* controle(QWidget& w, const char* nome)
{
    return w.findChild<T*>(QString::fromLatin1(nome));
}

// Pictures 01 to 08. One window serves several of them, so each state switched on for a picture is
// switched back before the next.
void principal(const OpcoesZEDA& base)
{
    // Message boxes of the window's actions must not stop the run.
    setMessageHook([](const QString&) {});
    auto janela = abrirPrincipal(base);
    gravar(*janela, "01-principal");

    auto* lista = controle<TListaEquipamentos>(*janela, "lstEquipamentos");
    for (const char* botao : {"btnColunaMAC", "btnColunaCPU", "btnColunaGateway"})
        controle<QToolButton>(*janela, botao)->click();
    // Column 8 is compared with the loopback address, which is what ipLocal falls back to when no
    // other interface is up, as in a private namespace. Without a match the selection stays as it
    // was.
    for (int i = 0; i < lista->quantidade(); ++i) {
        // A device this workstation serves, so its configurations are read.
        if (lista->linha(i)->text(8) == QStringLiteral("127.0.0.1")) {
            lista->clearSelection();
            lista->setCurrentItem(lista->linha(i));
            break;
        }
    }
    // Comes after the row is made current, because the panel reads the selected device.
    controle<QAction>(*janela, "mnuVerConfigStatus")->trigger();
    gravar(*janela, "02-principal-colunas-config-status");
    // Needs the panel still open, as showGroup is given that panel's own group box; hence it
    // stands before the second trigger of the menu action.
    gravarModal("03-grupo-ampliado",
                [&] { TFormMostrarGrupo::showGroup(controle<QGroupBox>(*janela, "grpConfigStatus")); });
    controle<QAction>(*janela, "mnuVerConfigStatus")->trigger();

    // The same call starts and stops monitoring. The half second in between gives it time to show
    // something in the picture.
    janela->alternarMonitoramento();
    pausa(500);
    gravar(*janela, "04-principal-monitorando");
    janela->alternarMonitoramento();

    controle<QToolButton>(*janela, "btnChave")->click();
    gravar(*janela, "05-principal-chave");
    controle<QToolButton>(*janela, "btnChave")->click();

    // The about box is the window's own message box.
    setMessageHook({});
    // With the hook emptied the box really opens and blocks, so it is drawn through the timer.
    gravarModal("08-principal-sobre", [&] { controle<QAction>(*janela, "mnuSobre")->trigger(); });
    // Put back at once: a message box from the windows opened next would wait for a click that
    // never comes.
    setMessageHook([](const QString&) {});
    // The window is destroyed before the next one opens, so that two of them do not compete for
    // the same port.
    janela.reset();

    OpcoesZEDA ingles = base;
    ingles.Localidade = QStringLiteral("en_US");
    janela = abrirPrincipal(ingles);
    gravar(*janela, "06-principal-ingles");
    janela.reset();

    // Another program holding the port.
    const int socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_port = htons(5546);
    // The socket must stay open until the picture is taken, and the earlier windows must be gone
    // for the bind to succeed. If the port cannot be taken, picture 07 is left out.
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco) == 0) {
        janela = abrirPrincipal(base);
        gravar(*janela, "07-principal-porta-em-uso");
        janela.reset();
    }
    ::close(socket);
    // An empty hook brings the real message boxes back. Each section sets the hook it needs on
    // entry and does not rely on the one before.
    setMessageHook({});
}

// The firmware window running, failed with "Repetir", and during an update
// of two devices from the main window with its overall bar and the summary.
// The image is the one scripts/screenshots leaves as fw.bin in the output
// folder; the devices' saved files go to that folder too.
void atualizacao(const OpcoesZEDA& base)
{
    const QString imagem = g_saida.filePath(QStringLiteral("fw.bin"));
    // Checked before any hook or path is changed, so this early return has nothing to restore. The
    // missing image counts as one failure, however many pictures it costs.
    if (!QFile::exists(imagem)) {
        std::fprintf(stderr, "no firmware image %s: firmware windows skipped\n", imagem.toLocal8Bit().constData());
        ++g_falhas;
        return;
    }
    for (const char* pasta : {"bin", "config", "logs"})
        g_saida.mkpath(QString::fromLatin1(pasta));
    // Presents the program as living in the bin folder below the output folder, so that paths
    // derived from its location stay inside it. The empty path at the end of the section undoes
    // this.
    setExecutablePathForTesting(g_saida.filePath(QStringLiteral("bin/zeda-screenshots")).toStdString());
    // A message here means a window did not get as far as it should.
    setMessageHook([](const QString& texto) { std::fprintf(stderr, "message: %s\n", texto.toLocal8Bit().constData()); });
    // Answers yes to every confirmation, so that the update starts without a dialog waiting for a
    // click.
    TFormConfirmacao::setHook([](const QString&, bool, const QString&) { return true; });

    // Builds the parameters of one update, always on port 5600. The real image path travels here;
    // definirArquivo only receives a text that names the file and its folder.
    const auto parametros = [](const char* ip, const char* serie, const QString& arquivo) {
        ParametrosAtualizacao p;
        p.NumSerie = serie;
        p.IP = ip;
        p.Porta = 5600;
        p.ArquivoFirmware = arquivo.toStdString();
        return p;
    };
    {
        TFormAtualizaFirmware janela;
        janela.definirEquipamento(QStringLiteral("1:127:0:3"));
        janela.definirArquivo(QStringLiteral("fw.bin em ") + g_saida.path());
        janela.abrir(parametros("127.0.0.3", "1:127:0:3", imagem));
        janela.show();
        // Waits for the bar to pass 40 so that the picture shows an update under way. The update
        // advances only while events are processed, which this wait does.
        esperar([&janela] { return controle<QProgressBar>(janela, "prgAtualizando")->value() > 40; });
        gravar(janela, "20-firmware-executando");
        // Stops the running update before the window goes out of scope.
        controle<QPushButton>(janela, "btnAbortar")->click();
    }
    {
        // A file that is not there makes the update fail, which brings up the "Repetir" button the
        // wait below looks for.
        const QString ausente = g_saida.filePath(QStringLiteral("ausente.bin"));
        TFormAtualizaFirmware janela;
        janela.definirEquipamento(QStringLiteral("1:127:0:7"));
        janela.definirArquivo(QStringLiteral("ausente.bin em ") + g_saida.path());
        janela.abrir(parametros("127.0.0.7", "1:127:0:7", ausente));
        janela.show();
        // Failure may take longer to show than progress, so the limit is 60 seconds instead of the
        // default 20.
        esperar([&janela] { return controle<QPushButton>(janela, "btnRepetir")->isVisible(); }, 60000);
        gravar(janela, "21-firmware-falhou");
        controle<QPushButton>(janela, "btnAbortar")->click();
    }

    TConfiguracaoGeralZEDA config;
    config.ArquivoFirmware = imagem.toStdString();
    // Must be saved before the main window opens, since that window is to find the image in its
    // configuration file. The other settings are written with their defaults.
    SalvarConfiguracaoGeral(config, base.ArquivoConfig);
    auto principal = abrirPrincipal(base);
    auto* lista = controle<TListaEquipamentos>(*principal, "lstEquipamentos");
    lista->clearSelection();
    for (int i = 0; i < lista->quantidade(); ++i) {
        const QString ip = lista->linha(i)->text(COL_IP);
        if (ip.startsWith(QStringLiteral("127.0.0.2:")) || ip.startsWith(QStringLiteral("127.0.0.4:")))
            lista->linha(i)->setSelected(true);
    }
    // `varios` records that picture 22 has been taken. `ocupado` keeps the timer slot from
    // entering itself.
    bool varios = false;
    bool ocupado = false;
    QTimer vigia;
    vigia.setInterval(50);
    QObject::connect(&vigia, &QTimer::timeout, &vigia, [&] {
        // gravar handles events for 150 ms while this timer ticks every 50 ms, so about three
        // ticks can arrive during one picture. Without this test each could draw the same window
        // again.
        if (ocupado) return;
        ocupado = true;
        // Null while nothing modal is open; both casts then give null too and the tick does
        // nothing.
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* f = qobject_cast<TFormAtualizaFirmware*>(modal); f && !varios) {
            // An overall bar at 1 of the two devices, with the communication step complete, means
            // the first device is finished and the second is in progress.
            if (controle<QProgressBar>(*f, "prgGeral")->value() == 1 &&
                f->estadoEtapa(ETAPA_INICIAR_COMUNICACAO) == ESTADO_CONCLUIDO) {
                // Set before drawing, so later ticks pass the firmware window by and only look for
                // the summary.
                varios = true;
                gravar(*f, "22-firmware-varios");
            }
        } else if (auto* r = qobject_cast<TFormResumoAtualizacao*>(modal)) {
            gravar(*r, "23-firmware-resumo");
            // Closes the summary; without it the click that started the update would not return.
            r->accept();
        }
        ocupado = false;
    });
    // Started before the click because the click blocks until the update and its summary are over.
    // The ticks arrive through the dialogs' own event loops.
    vigia.start();
    controle<QToolButton>(*principal, "btnAtualizar")->click();
    vigia.stop();
    principal.reset();

    TFormConfirmacao::setHook({});
    setMessageHook({});
    setExecutablePathForTesting("");
}

// These dialogs are opened with show(), which does not block, so each can be drawn directly
// without a timer. None of them needs a device.
void dialogos()
{
    TFormConfirmacao confirmacao(QStringLiteral("Tem certeza que quer atualizar o firmware dos equipamentos "
                                                "selecionados?"),
                                 false, {});
    confirmacao.show();
    gravar(confirmacao, "10-confirmacao");

    TFormProtegerChave proteger(true);
    proteger.show();
    gravar(proteger, "11-proteger-chave");

    TFormEntrarSenha senha;
    senha.show();
    gravar(senha, "12-entrar-senha");

    // Used only in memory, never saved: two ports and two networks give the search window lists to
    // show.
    TConfiguracaoGeralZEDA config;
    config.Portas = {5600, 6000};
    config.Redes = {{"10.1.0.0", "255.255.0.0"}, {"192.168.10.0", "255.255.255.0"}};
    TFormConfiguracoesBusca busca(config);
    busca.show();
    gravar(busca, "13-opcoes-busca");

    TFormNovoEquipamento novo;
    novo.show();
    gravar(novo, "14-novo-equipamento");
}

// The configurations window of one device, of several with the log of a
// write that failed on one of them, the pop-up editor, and the fleet view.
void configuracoes()
{
    setMessageHook([](const QString&) {});
    TFormConfirmacao::setHook([](const QString&, bool, const QString&) { return true; });
    {
        TFormConfiguracoes janela(std::vector<DispositivoConfiguracao>{{"1:2345:6789:7", "127.0.0.2:5600"}});
        janela.show();
        // A device that cannot be read leaves the window open with what it has, and it is still
        // drawn.
        try {
            janela.lerTodas();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "reading: %s\n", e.what());
        }
        gravar(janela, "30-configuracoes");

        // The editor is a window of its own: drawn over the window's picture.
        auto* editor = TFormExpandeOpcoes::mostrar(controle<QCheckBox>(janela, "chkConfig01")->text(),
                                                   controle<QLineEdit>(janela, "edtHexa01"), OpcoesConfiguracao(1));
        // Gives the editor time to be laid out and placed before its position and picture are
        // taken.
        pausa(150);
        QPixmap quadro = janela.grab();
        {
            // The inner block ends the painter before the pixmap is saved; a pixmap should not be
            // used elsewhere while it is being painted on.
            QPainter pintor(&quadro);
            // As a separate window the editor has its position in screen coordinates, so the
            // window's origin is subtracted. An editor at (420, 310) over a window whose origin is
            // (300, 200) is drawn at (120, 110).
            pintor.drawPixmap(editor->pos() - janela.mapToGlobal(QPoint(0, 0)), editor->grab());
        }
        const QString arquivo = g_saida.filePath(QStringLiteral("32-configuracoes-editor.png"));
        if (quadro.save(arquivo, "PNG")) {
            std::printf("%s\n", arquivo.toLocal8Bit().constData());
        } else {
            ++g_falhas;
        }
        // The editor was given a line edit that belongs to `janela`, so it is closed before that
        // window is destroyed.
        editor->close();
    }
    // The third device does not exist, so its writes fail.
    TFormConfiguracoes multiplo(std::vector<DispositivoConfiguracao>{
        {"1:2345:6789:7", "127.0.0.2:5600"}, {"1:10:0:3", "127.0.0.3:5600"}, {"9:9:9:9", "127.0.0.99:5600"}});
    multiplo.show();
    for (const char* n : {"03", "05"}) {
        // Builds names such as "edtDecimal03". The temporary string lives until the end of the
        // whole statement, long enough for controle to copy its characters.
        auto* decimal = controle<QLineEdit>(multiplo, (std::string("edtDecimal") + n).c_str());
        // setText does not emit textEdited, which Qt keeps for edits by the user; that is why the
        // signal is emitted by hand.
        decimal->setText(QStringLiteral("40"));
        emit decimal->textEdited(decimal->text());  // as if typed: marks the row
    }
    multiplo.escreverMarcadas(false);
    // The log opens with an animation; a picture taken earlier would show it half open.
    esperar([&] { return !multiplo.animandoLog(); }, 2000);
    gravar(multiplo, "31-configuracoes-multiplos-log");
    // The devices are read before the view opens, so the picture waits for it.
    QTimer espera;
    QObject::connect(&espera, &QTimer::timeout, &espera, [&espera] {
        auto* frota = qobject_cast<TFormComparacaoFrota*>(QApplication::activeModalWidget());
        if (!frota) return;
        // Stopped before drawing, because gravar handles events and a further tick would enter
        // this slot again.
        espera.stop();
        gravar(*frota, "33-comparacao-frota");
        frota->reject();
    });
    // Has to run before comparar, which blocks until the view is rejected from the slot above.
    espera.start(50);
    multiplo.comparar();
    TFormConfirmacao::setHook({});
    setMessageHook({});
}

// The hardware tests window on a set-B device (the ORIM40), before and after
// communication is switched on, in Portuguese and, under the English main
// window, in English.
void testes(const OpcoesZEDA& base)
{
    setMessageHook([](const QString&) {});
    // The order of calls is the same in all sections that use the tests window: known devices,
    // selection, chosen device, show, then communication. The chosen device is always one of the
    // known ones.
    auto desenhar = [&](const char* inativo, const char* ativo) {
        TFormTestes janela(base.ArquivoConfig);
        janela.DefinirConhecidos(
            {{"1:127:0:4", "127.0.0.4", 5600, false, {}}, {"1:127:0:3", "127.0.0.3", 5600, false, {}}});
        janela.MontarSelecao();
        janela.DefinirDispositivo(QStringLiteral("1:127:0:4"), QStringLiteral("127.0.0.4:5600"));
        janela.resize(900, 600);
        janela.show();
        gravar(janela, inativo);
        janela.AtivarComunicacao();
        gravar(janela, ativo);
    };
    desenhar("40-testes-inativo", "41-testes-ativo");
    OpcoesZEDA ingles = base;
    ingles.Localidade = QStringLiteral("en_US");
    // Never drawn itself: it is opened for its en_US setting, and stays open while the tests
    // window is created and drawn in English.
    auto principal = abrirPrincipal(ingles);
    desenhar("42-testes-inativo-ingles", "43-testes-ativo-ingles");
    principal.reset();
    setMessageHook({});
}

// The message page on a POS terminal and on a plain device, the key box and
// the "Etc." page with the PIN group, each on the page it is about.
void paginasMensagens(const OpcoesZEDA& base)
{
    setMessageHook([](const QString&) {});
    // `endereco` comes without a port: the known device takes the port as a number, the chosen one
    // as the ":5600" added below.
    auto desenhar = [&](const char* serie, const char* endereco, const char* pagina, const char* nome) {
        TFormTestes janela(base.ArquivoConfig);
        janela.DefinirConhecidos({{serie, endereco, 5600, false, {}}});
        janela.MontarSelecao();
        janela.DefinirDispositivo(QString::fromLatin1(serie),
                                  QString::fromLatin1(endereco) + QStringLiteral(":5600"));
        janela.resize(900, 600);
        janela.show();
        janela.AtivarComunicacao();
        auto* abas = janela.findChild<QTabWidget*>(QStringLiteral("pctGeral"));
        // The page is switched after communication is on, so that it is drawn for a device already
        // being talked to.
        abas->setCurrentWidget(janela.findChild<QWidget*>(QString::fromLatin1(pagina)));
        gravar(janela, nome);
    };
    desenhar("1:127:0:8", "127.0.0.8", "tbsMensagens", "55-mensagens-pos");
    desenhar("1:127:0:3", "127.0.0.3", "tbsMensagens", "56-mensagens-simples");
    desenhar("1:127:0:4", "127.0.0.4", "tbsInformacoes", "57-chave");
    desenhar("1:127:0:9", "127.0.0.9", "tbsEtc", "58-etc-pin");
    OpcoesZEDA ingles = base;
    ingles.Localidade = QStringLiteral("en_US");
    auto principal = abrirPrincipal(ingles);
    desenhar("1:127:0:8", "127.0.0.8", "tbsMensagens", "59-mensagens-pos-ingles");
    principal.reset();
    setMessageHook({});
}

// The image page with a grey fingerprint image and with a colour frame, and
// the "Etc." page, as the notifier hands pictures over.
void imagem(const OpcoesZEDA& base)
{
    setMessageHook([](const QString&) {});
    auto desenhar = [&](const char* cinza, const char* colorida, const char* etc) {
        TFormTestes janela(base.ArquivoConfig);
        janela.DefinirConhecidos({{"1:127:0:4", "127.0.0.4", 5600, false, {}}});
        janela.MontarSelecao();
        janela.DefinirDispositivo(QStringLiteral("1:127:0:4"), QStringLiteral("127.0.0.4:5600"));
        janela.resize(900, 600);
        janela.show();
        janela.AtivarComunicacao();
        // A test picture 300 wide and 400 high, addressed as Rows[y][x]. The loops below must keep
        // to those sizes.
        auto imagem = std::make_shared<TGrayImage>(*NewGrayImage(300, 400, 500));
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 300; ++x) {
                const int dx = x - 150;
                const int dy = y - 200;
                // Draws rings around the centre (150, 200) from the squared distance divided by 40
                // as an integer: odd gives dark 60, even gives light 220. At the centre 0 / 40 is
                // 0, so 220; at (157, 200) 49 / 40 is 1, so 60. The rings grow thinner outwards.
                imagem->Rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] =
                    static_cast<std::uint8_t>(((dx * dx + dy * dy) / 40) % 2 ? 60 : 220);
            }
        // The first number tells the receiver what the payload is. In this program 1 goes with a
        // grey image, 2 with a device notification, 3 with JPEG bytes and 5 with debug text and no
        // payload.
        janela.Notificador().notify(std::make_unique<TNotificacao>(1, imagem, "1"));
        // The notification is shown through the event loop, so the page needs time before it is
        // drawn.
        pausa(300);
        gravar(janela, cinza);
        QImage quadro(320, 240, QImage::Format_RGB888);
        // Diagonal colour bands. The remainder keeps the hue within 0 to 359: the last pixel has
        // 319 + 239 = 558, which becomes 198.
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 320; ++x)
                quadro.setPixelColor(x, y, QColor::fromHsv((x + y) % 360, 200, 230));
        QByteArray jpeg;
        // The frame is encoded in memory, without a file. The result is then copied into a shared
        // buffer, which can outlive this function's byte array.
        QBuffer saida(&jpeg);
        saida.open(QIODevice::WriteOnly);
        quadro.save(&saida, "JPG");
        auto bytes = std::make_shared<Bytes>(jpeg.begin(), jpeg.end());
        // For a colour frame the text is the length of the JPEG data in bytes.
        janela.Notificador().notify(std::make_unique<TNotificacao>(3, bytes, std::to_string(bytes->size())));
        pausa(300);
        gravar(janela, colorida);
        janela.findChild<QTabWidget*>(QStringLiteral("pctGeral"))
            ->setCurrentWidget(janela.findChild<QWidget*>(QStringLiteral("tbsEtc")));
        gravar(janela, etc);
    };
    desenhar("70-testes-imagem-cinza", "71-testes-imagem-video", "72-testes-etc");
    OpcoesZEDA ingles = base;
    ingles.Localidade = QStringLiteral("en_US");
    auto principal = abrirPrincipal(ingles);
    desenhar("73-testes-imagem-cinza-ingles", "73-testes-imagem-video-ingles", "74-testes-etc-ingles");
    principal.reset();
    setMessageHook({});
}

// The devices page and the turnstile report of the tests window on the
// VT-R3: outputs driven from the page (each lights the input below it on the
// bench), the sensors read, and the report with direction 1 released.
void dispositivos(const OpcoesZEDA& base)
{
    setMessageHook([](const QString&) {});
    auto desenhar = [&](const char* pagina, const char* catraca) {
        TFormTestes janela(base.ArquivoConfig);
        janela.DefinirConhecidos({{"1:2345:6789:7", "127.0.0.2", 5600, false, {}}});
        janela.MontarSelecao();
        janela.DefinirDispositivo(QStringLiteral("1:2345:6789:7"), QStringLiteral("127.0.0.2:5600"));
        janela.resize(900, 640);
        janela.show();
        janela.AtivarComunicacao();
        janela.Paginas()->setCurrentWidget(janela.Pagina(PaginaTestes::Dispositivos));
        for (const char* frame : {"frmLigaDesliga1", "frmLigaDesliga6"}) {
            // The search starts from the frame, not the window: both frames have a chkTempo and a
            // chkTitulo, and a search from the window would find the same one twice.
            auto* f = controle<QWidget>(janela, frame);
            controle<QCheckBox>(*f, "chkTempo")->click();
            controle<QCheckBox>(*f, "chkTitulo")->click();
        }
        // Read after the outputs have been driven, so that the inputs they light on the bench
        // appear in the picture.
        controle<QPushButton>(janela, "btnLerSensores")->click();
        gravar(janela, pagina);
        // Clears the outputs set above before the turnstile part begins.
        controle<QPushButton>(janela, "btnDesligarTodos")->click();
        controle<QPushButton>(janela, "btnSentido1")->click();
        controle<QPushButton>(janela, "btnLerRelatorio")->click();
        // This button opens the report modally, so its click goes through gravarModal. Direction 1
        // is released and the report read beforehand, for the dialog to have them.
        gravarModal(catraca, [&] { controle<QPushButton>(janela, "btnCatraca")->click(); });
        // The same button once more after the picture, as the English run drives the same device
        // and begins with its own click.
        controle<QPushButton>(janela, "btnSentido1")->click();
    };
    desenhar("50-testes-dispositivos", "52-testes-catraca");
    OpcoesZEDA ingles = base;
    ingles.Localidade = QStringLiteral("en_US");
    auto principal = abrirPrincipal(ingles);
    desenhar("51-testes-dispositivos-ingles", "53-testes-catraca-ingles");
    principal.reset();
    setMessageHook({});
}

// The network page on a set-B device (the ORIM40) and on a VT-R3, and the
// notification page with a row of each common kind and two debug rows, in
// Portuguese and in English.
void testesRede(const OpcoesZEDA& base)
{
    setMessageHook([](const QString&) {});
    // `modelo3` may be null, which leaves out the VT-R3 window; the other two names are required.
    auto desenhar = [&](const char* orim40, const char* modelo3, const char* notificacoes) {
        // Returns an owned window because two are opened in turn for different devices. Here
        // `endereco` already includes the port.
        auto abrir = [&](const char* serie, const char* endereco) {
            auto janela = std::make_unique<TFormTestes>(base.ArquivoConfig);
            janela->DefinirConhecidos({{"1:127:0:4", "127.0.0.4", 5600, false, {}},
                                       {"1:2345:6789:7", "127.0.0.2", 5600, false, {}}});
            janela->MontarSelecao();
            janela->DefinirDispositivo(QString::fromLatin1(serie), QString::fromLatin1(endereco));
            janela->resize(900, 600);
            janela->show();
            janela->AtivarComunicacao();
            return janela;
        };
        auto janela = abrir("1:127:0:4", "127.0.0.4:5600");
        janela->Paginas()->setCurrentWidget(janela->Pagina(PaginaTestes::ConfigurarIP));
        gravar(*janela, orim40);

        // Rows as the device and the debug hook would post them.
        auto notificacao = [&](std::uint8_t tipo, std::string texto, std::int64_t valor) {
            // Only the kind, the text and the value differ between rows; reader and card bytes are
            // the same in each, whatever the kind. The row goes to the notifier of `janela`, so
            // that window must still exist.
            auto n = std::make_shared<TNotificacaoVTR1>();
            n->Tipo = tipo;
            n->Texto = std::move(texto);
            n->Valor = valor;
            n->Leitor = 1;
            n->TipoLeitor = 1;
            n->BytesCartao = {0x04, 0xA1, 0x3C, 0x7F};
            janela->Notificador().notify(std::make_unique<TNotificacao>(2, n, "127.0.0.4:5600"));
        };
        // Must come before the rows are posted: with heartbeats ignored the NOTIF_VIDA row would
        // be missing, and the wait for six rows would run to its limit.
        controle<QCheckBox>(*janela, "chkIgnorarHeartbeat")->setChecked(false);
        notificacao(NOTIF_TECLADO, "1234#", 0);
        notificacao(NOTIF_CARTAO, "", 0);
        notificacao(NOTIF_VIDA, "S", 0);
        notificacao(NOTIF_SENSORES, "", 0x0001000000010003);
        // The length is given because the data contains zero bytes: built from the literal alone,
        // the string would end after \x10. The second debug row, with 8 bytes, needs it for the
        // same reason.
        janela->Notificador().notify(std::make_unique<TNotificacao>(
            5, nullptr, TextoDepuracao({"127.0.0.4", 5600, true, std::string("\x10\x00\x02\x00", 4)})));
        janela->Notificador().notify(std::make_unique<TNotificacao>(
            5, nullptr, TextoDepuracao({"127.0.0.4", 5600, false, std::string("\x11\x00\x02\x00\x00\x01\x00\x7F", 8)})));
        // Four notifications and two debug texts make the six rows. They arrive through the event
        // loop, so the picture waits for them for at most 3 seconds.
        esperar([&] { return controle<TBrevanorGrid>(*janela, "grdNotificacoes")->grade().rowCount() >= 6; }, 3000);
        gravar(*janela, notificacoes);
        janela->close();

        // The English run passes null and ends here.
        if (!modelo3) return;
        auto vtr3 = abrir("1:2345:6789:7", "127.0.0.2:5600");
        vtr3->Paginas()->setCurrentWidget(vtr3->Pagina(PaginaTestes::ConfigurarIP));
        gravar(*vtr3, modelo3);
        vtr3->close();
    };
    desenhar("60-testes-config-ip-orim40", "61-testes-config-ip-vtr3", "62-testes-notificacoes");
    OpcoesZEDA ingles = base;
    ingles.Localidade = QStringLiteral("en_US");
    auto principal = abrirPrincipal(ingles);
    desenhar("63-testes-config-ip-orim40-ingles", nullptr, "64-testes-notificacoes-ingles");
    principal.reset();
    setMessageHook({});
}

// The file page with a listing and the configuration page in its three
// views, on the ORIM40 (two files go up from a scratch folder first).
void arquivosEConfiguracao(const OpcoesZEDA& base)
{
    setMessageHook([](const QString&) {});
    // The folder and the files in it are deleted when this object goes out of scope, so it must
    // last until the upload is over.
    QTemporaryDir pasta;
    auto gravarLocal = [&](const char* nome, const QByteArray& bytes) {
        QFile f(pasta.filePath(QString::fromLatin1(nome)));
        if (f.open(QIODevice::WriteOnly)) f.write(bytes);
    };
    // The accented letters are written as UTF-8 bytes and the lines end in CR LF.
    gravarLocal("CA", QByteArrayLiteral("# Configura\xc3\xa7\xc3\xa3o do coletor\r\nMode=1\r\nCard=2\r\nLanguage=pt\r\n"));
    gravarLocal("LP", QByteArray(20000, 'x'));
    TFormTestes janela(base.ArquivoConfig);
    janela.DefinirConhecidos({{"1:127:0:4", "127.0.0.4", 5600, false, {}}});
    janela.MontarSelecao();
    janela.DefinirDispositivo(QStringLiteral("1:127:0:4"), QStringLiteral("127.0.0.4:5600"));
    janela.resize(900, 600);
    janela.show();
    janela.AtivarComunicacao();
    auto* abas = janela.findChild<QTabWidget*>(QStringLiteral("pctGeral"));
    auto* arquivos = janela.findChild<TSecaoArquivos*>();
    auto* configuracao = janela.findChild<TSecaoConfiguracao*>();
    if (!abas || !arquivos || !configuracao) return;
    // An error in one step skips the pictures that remain in this section; the later sections
    // still run.
    try {
        abas->setCurrentWidget(janela.findChild<QWidget*>(QStringLiteral("tbsArquivosVTR3")));
        arquivos->abrirPasta(pasta.path());
        auto* local = arquivos->findChild<QListWidget*>(QStringLiteral("shvLocal"));
        // Selects everything in the local list, which abrirPasta has just pointed at the scratch
        // folder.
        for (int i = 0; i < local->count(); ++i) local->item(i)->setSelected(true);
        arquivos->subirSelecionados();
        gravar(janela, "65-testes-arquivos");
        abas->setCurrentWidget(janela.findChild<QWidget*>(QStringLiteral("tbsConfiguracao")));
        configuracao->lerArquivo();
        gravar(janela, "66-testes-configuracao-editor");
        configuracao->mostrarVisao(TSecaoConfiguracao::Visao::Grade);
        gravar(janela, "67-testes-configuracao-grade");
        // The numeric view is followed by a reading of its own, whereas the grid above is shown
        // without a new one.
        configuracao->mostrarVisao(TSecaoConfiguracao::Visao::Numericas);
        configuracao->lerConfiguracao();
        gravar(janela, "68-testes-configuracao-numericas");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "zeda-screenshots: %s\n", e.what());
    }
    setMessageHook({});
}

// The stress group of the tests window's information page: a run over the
// chosen ORIM40 and two more devices, one of them in its boot loader (it
// never answers, so its failures count), then stopped; in both languages.
void stress(const OpcoesZEDA& base)
{
    setMessageHook([](const QString&) {});
    // `parado` may be null when no picture of the stopped state is wanted, as in the English run.
    auto desenhar = [&](const char* rodando, const char* parado) {
        TFormTestes janela(base.ArquivoConfig);
        janela.DefinirConhecidos({{"1:127:0:4", "127.0.0.4", 5600, false, {}},
                                  {"1:127:0:3", "127.0.0.3", 5600, false, {}},
                                  {"1:127:0:5", "127.0.0.5", 5600, false, {}},
                                  {"1:127:0:6", "127.0.0.6", 5600, false, {}}});
        janela.MontarSelecao();
        janela.DefinirDispositivo(QStringLiteral("1:127:0:4"), QStringLiteral("127.0.0.4:5600"));
        janela.resize(900, 600);
        janela.show();
        janela.AtivarComunicacao();
        auto* lista = controle<QTreeWidget>(janela, "lsvStress");
        // Ticks the first three rows. The null test is part of the loop condition, so a missing
        // list simply ends it.
        for (int i = 0; lista != nullptr && i < 3; ++i)
            lista->topLevelItem(i)->setCheckState(0, Qt::Checked);
        auto* botao = controle<QPushButton>(janela, "btnStress");
        // Without the button there is nothing to draw: one failure is counted and only this run is
        // left, not the whole section.
        if (botao == nullptr) {
            ++g_falhas;
            return;
        }
        botao->click();
        // Long enough for the counters to move, including the failures of the device that never
        // answers.
        pausa(3500);
        gravar(janela, rodando);
        // The same button stops the run, which has to happen before the window is destroyed, with
        // or without a second picture.
        botao->click();
        if (parado != nullptr) gravar(janela, parado);
    };
    desenhar("75-testes-stress", "76-testes-stress-parado");
    OpcoesZEDA ingles = base;
    ingles.Localidade = QStringLiteral("en_US");
    auto principal = abrirPrincipal(ingles);
    desenhar("77-testes-stress-ingles", nullptr);
    principal.reset();
    setMessageHook({});
}

}  // namespace

int main(int argc, char** argv)
{
    // Must be set before the application object is created, since Qt chooses its platform then. A
    // value already in the environment wins, so the windows can be watched on a real screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TAplicacaoZEDA app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Exit code 2 means that nothing was drawn because of the arguments or the folder; 1 means
    // that the run finished with failures.
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: zeda-screenshots OUTPUT_FOLDER [--port P] [--network A.B.C.D/N]\n");
        return 2;
    }
    g_saida = QDir(args.at(1));
    // The path "." creates the folder itself with any missing parents, and succeeds if it already
    // exists.
    if (!g_saida.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", args.at(1).toLocal8Bit().constData());
        return 2;
    }
    LinhaComandoZEDA linha;
    try {
        std::vector<std::string> resto;
        // Starts at 2 to skip the program name and the output folder. From `zeda-screenshots out
        // --port 6000` the parser gets "--port" and "6000".
        for (qsizetype i = 2; i < args.size(); ++i)
            resto.push_back(args.at(i).toStdString());
        linha = LerLinhaComando(resto);
    } catch (const EOpcaoInvalida& e) {
        std::fprintf(stderr, "zeda-screenshots: %s\n", e.what());
        return 2;
    }
    OpcoesZEDA opcoes = linha.Opcoes;
    // Set after parsing, so the run always works on its own file in the output folder and leaves
    // the user's configuration alone.
    opcoes.ArquivoConfig = g_saida.filePath(QStringLiteral("ZEDA.ini")).toStdString();
    // Portuguese is the base for all sections; those that also draw in English change a copy of
    // the options.
    opcoes.Localidade = QStringLiteral("pt_BR");
    stress(opcoes);
    // Removes what the stress run may have saved, so that the main window's pictures start without
    // a configuration file.
    QFile::remove(QString::fromStdString(opcoes.ArquivoConfig));

    principal(opcoes);
    dialogos();
    // Writes the firmware path into the shared ZEDA.ini, so the sections after it find a file
    // there while the ones before do not depend on it.
    atualizacao(opcoes);
    configuracoes();
    testes(opcoes);
    testesRede(opcoes);
    paginasMensagens(opcoes);
    dispositivos(opcoes);
    arquivosEConfiguracao(opcoes);
    imagem(opcoes);
    // The file was only needed during the run and does not stay among the pictures.
    QFile::remove(QString::fromStdString(opcoes.ArquivoConfig));
    return g_falhas == 0 ? 0 : 1;
}
