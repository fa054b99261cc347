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

#include <QAction>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QGroupBox>
#include <QProgressBar>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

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

QDir g_saida;
int g_falhas = 0;

void esperar(const std::function<bool()>& pronto, int ms = 20000)
{
    QElapsedTimer relogio;
    relogio.start();
    while (!pronto() && relogio.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void pausa(int ms)
{
    esperar([] { return false; }, ms);
}

void gravar(QWidget& janela, const char* nome)
{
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
    QTimer::singleShot(400, qApp, [nome] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            gravar(*modal, nome);
            if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
        }
    });
    abrir();
}

std::unique_ptr<TFormZEDAPrincipal> abrirPrincipal(OpcoesZEDA opcoes)
{
    auto janela = std::make_unique<TFormZEDAPrincipal>(std::move(opcoes));
    janela->resize(1000, 560);
    janela->show();
    esperar([&janela] { return janela->recargas() >= 1; });
    return janela;
}

template <class T> T* controle(QWidget& w, const char* nome)
{
    return w.findChild<T*>(QString::fromLatin1(nome));
}

void principal(const OpcoesZEDA& base)
{
    // Message boxes of the window's actions must not stop the run.
    setMessageHook([](const QString&) {});
    auto janela = abrirPrincipal(base);
    gravar(*janela, "01-principal");

    auto* lista = controle<TListaEquipamentos>(*janela, "lstEquipamentos");
    for (const char* botao : {"btnColunaMAC", "btnColunaCPU", "btnColunaGateway"})
        controle<QToolButton>(*janela, botao)->click();
    for (int i = 0; i < lista->quantidade(); ++i) {
        // A device this workstation serves, so its configurations are read.
        if (lista->linha(i)->text(8) == QStringLiteral("127.0.0.1")) {
            lista->clearSelection();
            lista->setCurrentItem(lista->linha(i));
            break;
        }
    }
    controle<QAction>(*janela, "mnuVerConfigStatus")->trigger();
    gravar(*janela, "02-principal-colunas-config-status");
    gravarModal("03-grupo-ampliado",
                [&] { TFormMostrarGrupo::showGroup(controle<QGroupBox>(*janela, "grpConfigStatus")); });
    controle<QAction>(*janela, "mnuVerConfigStatus")->trigger();

    janela->alternarMonitoramento();
    pausa(500);
    gravar(*janela, "04-principal-monitorando");
    janela->alternarMonitoramento();

    controle<QToolButton>(*janela, "btnChave")->click();
    gravar(*janela, "05-principal-chave");
    controle<QToolButton>(*janela, "btnChave")->click();

    // The about box is the window's own message box.
    setMessageHook({});
    gravarModal("08-principal-sobre", [&] { controle<QAction>(*janela, "mnuSobre")->trigger(); });
    setMessageHook([](const QString&) {});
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
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&endereco), sizeof endereco) == 0) {
        janela = abrirPrincipal(base);
        gravar(*janela, "07-principal-porta-em-uso");
        janela.reset();
    }
    ::close(socket);
    setMessageHook({});
}

// The firmware window running, failed with "Repetir", and during an update
// of two devices from the main window with its overall bar and the summary.
// The image is the one scripts/screenshots leaves as fw.bin in the output
// folder; the devices' saved files go to that folder too.
void atualizacao(const OpcoesZEDA& base)
{
    const QString imagem = g_saida.filePath(QStringLiteral("fw.bin"));
    if (!QFile::exists(imagem)) {
        std::fprintf(stderr, "no firmware image %s: firmware windows skipped\n", imagem.toLocal8Bit().constData());
        ++g_falhas;
        return;
    }
    for (const char* pasta : {"bin", "config", "logs"})
        g_saida.mkpath(QString::fromLatin1(pasta));
    setExecutablePathForTesting(g_saida.filePath(QStringLiteral("bin/zeda-screenshots")).toStdString());
    // A message here means a window did not get as far as it should.
    setMessageHook(
        [](const QString& texto) { std::fprintf(stderr, "message: %s\n", texto.toLocal8Bit().constData()); });
    TFormConfirmacao::setHook([](const QString&, bool, const QString&) { return true; });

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
        esperar([&janela] { return controle<QProgressBar>(janela, "prgAtualizando")->value() > 40; });
        gravar(janela, "20-firmware-executando");
        controle<QPushButton>(janela, "btnAbortar")->click();
    }
    {
        const QString ausente = g_saida.filePath(QStringLiteral("ausente.bin"));
        TFormAtualizaFirmware janela;
        janela.definirEquipamento(QStringLiteral("1:127:0:7"));
        janela.definirArquivo(QStringLiteral("ausente.bin em ") + g_saida.path());
        janela.abrir(parametros("127.0.0.7", "1:127:0:7", ausente));
        janela.show();
        esperar([&janela] { return controle<QPushButton>(janela, "btnRepetir")->isVisible(); }, 60000);
        gravar(janela, "21-firmware-falhou");
        controle<QPushButton>(janela, "btnAbortar")->click();
    }

    TConfiguracaoGeralZEDA config;
    config.ArquivoFirmware = imagem.toStdString();
    SalvarConfiguracaoGeral(config, base.ArquivoConfig);
    auto principal = abrirPrincipal(base);
    auto* lista = controle<TListaEquipamentos>(*principal, "lstEquipamentos");
    lista->clearSelection();
    for (int i = 0; i < lista->quantidade(); ++i) {
        const QString ip = lista->linha(i)->text(COL_IP);
        if (ip.startsWith(QStringLiteral("127.0.0.2:")) || ip.startsWith(QStringLiteral("127.0.0.4:")))
            lista->linha(i)->setSelected(true);
    }
    bool varios = false;
    bool ocupado = false;
    QTimer vigia;
    vigia.setInterval(50);
    QObject::connect(&vigia, &QTimer::timeout, &vigia, [&] {
        if (ocupado) return;
        ocupado = true;
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* f = qobject_cast<TFormAtualizaFirmware*>(modal); f && !varios) {
            if (controle<QProgressBar>(*f, "prgGeral")->value() == 1 &&
                f->estadoEtapa(ETAPA_INICIAR_COMUNICACAO) == ESTADO_CONCLUIDO) {
                varios = true;
                gravar(*f, "22-firmware-varios");
            }
        } else if (auto* r = qobject_cast<TFormResumoAtualizacao*>(modal)) {
            gravar(*r, "23-firmware-resumo");
            r->accept();
        }
        ocupado = false;
    });
    vigia.start();
    controle<QToolButton>(*principal, "btnAtualizar")->click();
    vigia.stop();
    principal.reset();

    TFormConfirmacao::setHook({});
    setMessageHook({});
    setExecutablePathForTesting("");
}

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
        try {
            janela.lerTodas();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "reading: %s\n", e.what());
        }
        gravar(janela, "30-configuracoes");

        // The editor is a window of its own: drawn over the window's picture.
        auto* editor = TFormExpandeOpcoes::mostrar(controle<QCheckBox>(janela, "chkConfig01")->text(),
                                                   controle<QLineEdit>(janela, "edtHexa01"), OpcoesConfiguracao(1));
        pausa(150);
        QPixmap quadro = janela.grab();
        {
            QPainter pintor(&quadro);
            pintor.drawPixmap(editor->pos() - janela.mapToGlobal(QPoint(0, 0)), editor->grab());
        }
        const QString arquivo = g_saida.filePath(QStringLiteral("32-configuracoes-editor.png"));
        if (quadro.save(arquivo, "PNG")) {
            std::printf("%s\n", arquivo.toLocal8Bit().constData());
        } else {
            ++g_falhas;
        }
        editor->close();
    }
    // The third device does not exist, so its writes fail.
    TFormConfiguracoes multiplo(std::vector<DispositivoConfiguracao>{
        {"1:2345:6789:7", "127.0.0.2:5600"}, {"1:10:0:3", "127.0.0.3:5600"}, {"9:9:9:9", "127.0.0.99:5600"}});
    multiplo.show();
    for (const char* n : {"03", "05"}) {
        auto* decimal = controle<QLineEdit>(multiplo, (std::string("edtDecimal") + n).c_str());
        decimal->setText(QStringLiteral("40"));
        emit decimal->textEdited(decimal->text());  // as if typed: marks the row
    }
    multiplo.escreverMarcadas(false);
    esperar([&] { return !multiplo.animandoLog(); }, 2000);
    gravar(multiplo, "31-configuracoes-multiplos-log");
    // The devices are read before the view opens, so the picture waits for it.
    QTimer espera;
    QObject::connect(&espera, &QTimer::timeout, &espera, [&espera] {
        auto* frota = qobject_cast<TFormComparacaoFrota*>(QApplication::activeModalWidget());
        if (!frota) return;
        espera.stop();
        gravar(*frota, "33-comparacao-frota");
        frota->reject();
    });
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
    auto principal = abrirPrincipal(ingles);
    desenhar("42-testes-inativo-ingles", "43-testes-ativo-ingles");
    principal.reset();
    setMessageHook({});
}

// The stress group of the tests window's information page: a run over the
// chosen ORIM40 and two more devices, one of them in its boot loader (it
// never answers, so its failures count), then stopped; in both languages.
void stress(const OpcoesZEDA& base)
{
    setMessageHook([](const QString&) {});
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
        for (int i = 0; lista != nullptr && i < 3; ++i)
            lista->topLevelItem(i)->setCheckState(0, Qt::Checked);
        auto* botao = controle<QPushButton>(janela, "btnStress");
        if (botao == nullptr) {
            ++g_falhas;
            return;
        }
        botao->click();
        pausa(3500);
        gravar(janela, rodando);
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
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TAplicacaoZEDA app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: zeda-screenshots OUTPUT_FOLDER [--port P] [--network A.B.C.D/N]\n");
        return 2;
    }
    g_saida = QDir(args.at(1));
    if (!g_saida.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", args.at(1).toLocal8Bit().constData());
        return 2;
    }
    LinhaComandoZEDA linha;
    try {
        std::vector<std::string> resto;
        for (qsizetype i = 2; i < args.size(); ++i)
            resto.push_back(args.at(i).toStdString());
        linha = LerLinhaComando(resto);
    } catch (const EOpcaoInvalida& e) {
        std::fprintf(stderr, "zeda-screenshots: %s\n", e.what());
        return 2;
    }
    OpcoesZEDA opcoes = linha.Opcoes;
    opcoes.ArquivoConfig = g_saida.filePath(QStringLiteral("ZEDA.ini")).toStdString();
    opcoes.Localidade = QStringLiteral("pt_BR");
    QFile::remove(QString::fromStdString(opcoes.ArquivoConfig));

    principal(opcoes);
    dialogos();
    atualizacao(opcoes);
    configuracoes();
    testes(opcoes);
    stress(opcoes);
    QFile::remove(QString::fromStdString(opcoes.ArquivoConfig));
    return g_falhas == 0 ? 0 : 1;
}
