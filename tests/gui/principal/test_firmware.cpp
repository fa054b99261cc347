// The firmware update from the main window and in its own window, against
// simulated devices: three devices by their three paths one after the other,
// the model check that sends nothing, a refused block and "Repetir", and
// "Abortar" during the transfer and while the engine's question is open.

#include "BancadaPrincipal.h"

#include "app/CodigosAtualizacao.h"
#include "app/ColunasEquipamento.h"
#include "support/Caminhos.h"
#include "ui/main/TFormAtualizaFirmware.h"
#include "ui/main/TFormConfirmacao.h"
#include "ui/main/TFormResumoAtualizacao.h"
#include "ui/main/TListaEquipamentos.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace zeda::gui {
namespace {

constexpr const char* kVersaoNova = "1.00.40";
// VT-R1 in its boot loader, VT-R3, ORIM40, VT-R1 and PAXEL in their applications.
constexpr const char* kBlocos = "7:1:0:1";
constexpr const char* kTftp = "7:1:0:2";
constexpr const char* kArquivos = "7:1:0:3";
constexpr const char* kSimples = "7:1:0:4";
constexpr const char* kPaxel = "7:1:0:5";

constexpr const char* kEtapasErro[NUMERO_ETAPAS] = {"lblMsgErroIniciando",  "lblMsgErroSalvando",
                                                     "lblMsgErroInvocando",  "lblMsgErroAtualizando",
                                                     "lblMsgErroResetando", "lblMsgErroRestaurando"};

// Calls `passo` every 20 ms while it lives, also inside the modal loops of
// the code under test; a step that opens a modal loop is not re-entered.
class Vigia {
public:
    explicit Vigia(std::function<void()> passo) : m_passo(std::move(passo))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (m_dentro) return;
            m_dentro = true;
            m_passo();
            m_dentro = false;
        });
        m_timer.start();
    }

private:
    std::function<void()> m_passo;
    QTimer m_timer;
    bool m_dentro = false;
};

template <class T> T* modalAberto()
{
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

class FirmwarePrincipal : public BancadaPrincipal {
protected:
    FirmwarePrincipal()
    {
        // Saved configurations and the driver log go to the test's folder.
        const QDir pasta(m_pasta.path());
        for (const char* sub : {"bin", "config", "logs"})
            pasta.mkpath(QString::fromLatin1(sub));
        setExecutablePathForTesting(pasta.filePath(QStringLiteral("bin/zeda")).toStdString());
    }
    ~FirmwarePrincipal() override
    {
        TFormConfirmacao::setHook({});
        setExecutablePathForTesting("");
    }

    void SetUp() override
    {
        iniciarFrota({
            std::string("ip=10.250.1.1 serial=") + kBlocos + " model=VT-R1 version=1.00.31 mode=boot cfg3=77/8",
            std::string("ip=10.250.1.2 serial=") + kTftp + " model=VT-R3 version=1.00.31",
            std::string("ip=10.250.1.3 serial=") + kArquivos + " model=ORIM40 version=1.00.31 cfg3=9/9",
            std::string("ip=10.250.1.4 serial=") + kSimples + " model=VT-R1 version=1.00.31 cfg5=30/30",
            std::string("ip=10.250.1.5 serial=") + kPaxel + " model=PAXEL version=1.00.31",
        });
    }

    // The window on the fleet, with `arquivo` as the firmware file already
    // chosen (none when empty).
    void abrirCom(const std::string& arquivo)
    {
        TConfiguracaoGeralZEDA config;
        config.ArquivoFirmware = arquivo;
        SalvarConfiguracaoGeral(config, arquivoConfig());
        OpcoesZEDA o = opcoes();
        o.PausaBootLoaderMs = 50;
        o.PausaReinicioMs = 50;
        o.PausaRecarregarMs = 50;
        abrir(o);
    }

    std::string imagem(const char* nome, std::size_t tamanho = 4096, const char* versao = kVersaoNova)
    {
        const std::string caminho = QDir(m_pasta.path()).filePath(QString::fromLatin1(nome)).toStdString();
        e2e::MakeFirmware(caminho, versao, "", tamanho);
        return caminho;
    }

    // Answers every confirmation with `resposta` and keeps the questions.
    void responder(bool resposta)
    {
        TFormConfirmacao::setHook([this, resposta](const QString& pergunta, bool, const QString&) {
            m_perguntas << pergunta;
            return resposta;
        });
    }

    TListaEquipamentos* lista() { return c<TListaEquipamentos>("lstEquipamentos"); }
    void selecionar(std::initializer_list<const char*> series)
    {
        lista()->clearSelection();
        for (const char* s : series) {
            QTreeWidgetItem* l = linha(s);
            ASSERT_NE(l, nullptr) << s;
            l->setSelected(true);
        }
    }
    QStringList selecionados()
    {
        QStringList s;
        for (const QTreeWidgetItem* l : lista()->selecionadosEmOrdem())
            s << TListaEquipamentos::serie(l);
        return s;
    }
    std::string firmware(const char* ip) { return m_frota->Control(std::string("show ") + ip + " firmware"); }

    QStringList m_perguntas;
};

struct JanelaVista {
    QString serie;
    QString arquivo;
    QString contador;
    bool geralVisivel = false;
    int geralMaximo = 0;
    int geralPosicao = 0;
    QStringList selecionados;
};

// Three devices by their three paths and a fourth whose boot loader refuses
// the file, closed with "Fechar"; the summary lists all four.
TEST_F(FirmwarePrincipal, SelectedDevicesAreUpdatedOneAfterTheOtherAndSummed)
{
    const std::string arquivo = imagem("VTR-1.00.40.bin");
    abrirCom(arquivo);
    responder(true);
    ASSERT_EQ(m_frota->Control("block 10.250.1.4 refuse 0"), "ok 1");
    selecionar({kArquivos, kSimples, kBlocos, kTftp});

    std::vector<JanelaVista> vistas;
    QPointer<TFormAtualizaFirmware> atual;
    QString resumo;
    Vigia vigia([&] {
        if (auto* f = modalAberto<TFormAtualizaFirmware>()) {
            if (f != atual) {
                atual = f;
                auto* geral = control<QProgressBar>(*f, "prgGeral");
                vistas.push_back({control<QLineEdit>(*f, "edtEquipamento")->text(),
                                  control<QLineEdit>(*f, "edtVersaoArquivo")->text(), c<QLabel>("lblContador")->text(),
                                  geral->isVisible(), geral->maximum(), geral->value(), selecionados()});
            }
            // The failed device's window waits for "Fechar" before the batch goes on.
            if (control<QPushButton>(*f, "btnRepetir")->isVisible())
                QTest::mouseClick(control<QPushButton>(*f, "btnAbortar"), Qt::LeftButton);
        } else if (auto* r = modalAberto<TFormResumoAtualizacao>()) {
            QTest::mouseClick(control<QPushButton>(*r, "btnCopiar"), Qt::LeftButton);
            resumo = QApplication::clipboard()->text();
            r->accept();
        }
    });
    QTest::mouseClick(c<QToolButton>("btnAtualizar"), Qt::LeftButton);

    EXPECT_EQ(m_perguntas, textosDe({"Tem certeza que quer atualizar o firmware dos equipamentos selecionados?"}));
    ASSERT_EQ(vistas.size(), 4u);
    const QString emPasta = QStringLiteral("VTR-1.00.40.bin em ") + m_pasta.path();
    // The device found in its boot loader is brought back first and gets no
    // counter text; the others count.
    const QString contadores[] = {QString(), QStringLiteral("2 de 4"), QStringLiteral("3 de 4"),
                                  QStringLiteral("4 de 4")};
    const QStringList ordem = textosDe({kBlocos, kTftp, kArquivos, kSimples});
    for (int i = 0; i < 4; ++i) {
        const JanelaVista& v = vistas[static_cast<std::size_t>(i)];
        EXPECT_EQ(v.serie, ordem[i]);
        EXPECT_EQ(v.arquivo, emPasta);
        EXPECT_EQ(v.contador, contadores[i]) << i;
        EXPECT_TRUE(v.geralVisivel);
        EXPECT_EQ(v.geralMaximo, 4);
        EXPECT_EQ(v.geralPosicao, i);
        // Each row leaves the selection after its turn.
        EXPECT_EQ(v.selecionados, ordem.mid(i)) << i;
    }
    // The last row left the selection too: the Reload that follows selects
    // the first row when none is selected.
    EXPECT_EQ(selecionados(), textosDe({kBlocos}));
    EXPECT_FALSE(c<QWidget>("pnlProgresso")->isVisible());

    const std::pair<const char*, const char*> caminhos[] = {
        {"10.250.1.1", "path=blocks"}, {"10.250.1.2", "path=tftp"}, {"10.250.1.3", "path=file"}};
    for (const auto& [ip, caminho] : caminhos) {
        const std::string visto = firmware(ip);
        EXPECT_NE(visto.find(caminho), std::string::npos) << visto;
        EXPECT_NE(visto.find("outcome=installed"), std::string::npos) << visto;
        EXPECT_NE(visto.find("version=1.00.40"), std::string::npos) << visto;
    }
    EXPECT_NE(firmware("10.250.1.4").find("version=1.00.31"), std::string::npos) << firmware("10.250.1.4");
    EXPECT_NE(firmware("10.250.1.5").find("received=0 path=-"), std::string::npos) << firmware("10.250.1.5");
    // The list was reloaded, and no window had anything to say on its own
    // (several devices: no success box).
    for (const char* serie : {kBlocos, kTftp, kArquivos})
        EXPECT_EQ(textos(serie).value(COL_VERSAO), QString::fromLatin1(kVersaoNova)) << serie;
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();

    const QStringList linhas = resumo.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 5) << resumo.toStdString();
    EXPECT_EQ(linhas[0], QStringLiteral("Equipamento\tEndereço\tVersão anterior\tVersão final\tResultado"));
    // The device found in its boot loader was brought back before its window.
    EXPECT_EQ(linhas[1], QStringLiteral("7:1:0:1\t10.250.1.1\t1.00.31\t1.00.40\tAtualizado"));
    EXPECT_EQ(linhas[2], QStringLiteral("7:1:0:2\t10.250.1.2\t1.00.31\t1.00.40\tAtualizado"));
    EXPECT_EQ(linhas[3], QStringLiteral("7:1:0:3\t10.250.1.3\t1.00.31\t1.00.40\tAtualizado"));
    EXPECT_EQ(linhas[4], QStringLiteral("7:1:0:4\t10.250.1.4\t1.00.31\t1.00.31\tFalhou na etapa 4 (Atualizando "
                                        "firmware...): Arquivo de firmware impróprio - O firmware NÃO FOI atualizado. "
                                        "Verifique se o arquivo está correto para este número de série e se não está "
                                        "corrompido. O servidor do equipamento foi restaurado."));
}

TEST_F(FirmwarePrincipal, NoFileAndAModelMismatchSendNothing)
{
    abrirCom("");
    responder(true);
    selecionar({kSimples, kPaxel});
    QTest::mouseClick(c<QToolButton>("btnAtualizar"), Qt::LeftButton);
    EXPECT_EQ(m_mensagens.texts(), textosDe({"Arquivo de firmware não foi carregado."}));

    // A file for the ORIM40 chosen in the window, then the PAXEL refuses it.
    const QString arquivo = QString::fromStdString(imagem("ORIM40-1.00.40.bin"));
    onNextModal([arquivo](QWidget& dialogo) {
        auto* escolha = qobject_cast<QFileDialog*>(&dialogo);
        ASSERT_NE(escolha, nullptr);
        escolha->selectFile(arquivo);
        QMetaObject::invokeMethod(escolha, "accept");
    });
    QTest::mouseClick(c<QToolButton>("btnFirmware"), Qt::LeftButton);
    m_mensagens.clear();
    selecionar({kSimples, kPaxel});
    QTest::mouseClick(c<QToolButton>("btnAtualizar"), Qt::LeftButton);
    EXPECT_EQ(m_mensagens.texts(), QStringList{QString::fromUtf8("O equipamento 7:1:0:5 é um PAXEL,\r\nmas o arquivo de "
                                                                 "firmware\r\n  ORIM40-1.00.40.bin\r\né para ORIM40 - "
                                                                 "não vai funcionar.")});
    EXPECT_TRUE(m_perguntas.isEmpty());
    EXPECT_EQ(selecionados(), textosDe({kSimples, kPaxel}));
    for (const char* ip : {"10.250.1.4", "10.250.1.5"}) {
        const std::string visto = firmware(ip);
        EXPECT_NE(visto.find("received=0 path=-"), std::string::npos) << visto;
        EXPECT_NE(visto.find("mode=app"), std::string::npos) << visto;
    }
}

TEST_F(FirmwarePrincipal, ARefusedFirstBlockFailsItsLineAndRepetirStartsAfresh)
{
    abrirCom(imagem("VTR1-1.00.40.bin"));
    responder(true);
    ASSERT_EQ(m_frota->Control("block 10.250.1.4 refuse 0"), "ok 1");
    selecionar({kSimples});

    struct Falha {
        bool vista = false;
        std::vector<int> estados;
        QString erroAtualizando;
        QColor corAtualizando;
        QColor corSalvando;
        QString mensagemFinal;
        QColor corMensagem;
        QImage icone;
        QImage iconeFalha;
        QString botao;
        std::vector<int> estadosAposRepetir;
        QString errosAposRepetir;
    } falha;
    Vigia vigia([&] {
        auto* f = modalAberto<TFormAtualizaFirmware>();
        if (!f || falha.vista || !control<QPushButton>(*f, "btnRepetir")->isVisible()) return;
        falha.vista = true;
        for (int e = 0; e < NUMERO_ETAPAS; ++e)
            falha.estados.push_back(f->estadoEtapa(e));
        falha.erroAtualizando = control<QLabel>(*f, "lblMsgErroAtualizando")->text();
        falha.corAtualizando = control<QLabel>(*f, "lblAtualizando")->palette().color(QPalette::WindowText);
        falha.corSalvando = control<QLabel>(*f, "lblSalvando")->palette().color(QPalette::WindowText);
        falha.mensagemFinal = control<QLabel>(*f, "lblMensagemFinal")->text();
        falha.corMensagem = control<QLabel>(*f, "lblMensagemFinal")->palette().color(QPalette::WindowText);
        falha.icone = control<QLabel>(*f, "imgMensagemFinal")->pixmap().toImage();
        falha.iconeFalha = control<QLabel>(*f, "imgFailed")->pixmap().toImage();
        falha.botao = control<QPushButton>(*f, "btnAbortar")->text();
        QTest::mouseClick(control<QPushButton>(*f, "btnRepetir"), Qt::LeftButton);
        // Seen before the new worker's first report can be delivered.
        for (int e = 0; e < NUMERO_ETAPAS; ++e) {
            falha.estadosAposRepetir.push_back(f->estadoEtapa(e));
            falha.errosAposRepetir += control<QLabel>(*f, kEtapasErro[e])->text();
        }
    });
    QTest::mouseClick(c<QToolButton>("btnAtualizar"), Qt::LeftButton);

    ASSERT_TRUE(falha.vista);
    const int F = ESTADO_FALHOU, C = ESTADO_CONCLUIDO, V = TFormAtualizaFirmware::ESTADO_VAZIO;
    // After the refused file the device is still reset and its server put back.
    EXPECT_EQ(falha.estados, (std::vector<int>{C, C, C, F, C, C}));
    EXPECT_EQ(falha.erroAtualizando, QString::fromUtf8("Arquivo de firmware impróprio"));
    EXPECT_EQ(falha.corAtualizando.red(), 200);
    EXPECT_EQ(falha.corSalvando, QColor(0, 128, 0));
    EXPECT_EQ(falha.mensagemFinal,
              QString::fromUtf8("O firmware NÃO FOI atualizado. Verifique se o arquivo está correto para este número "
                                "de série e se não está corrompido.\nO servidor do equipamento foi restaurado.\n"
                                "Clique Repetir para tentar novamente."));
    EXPECT_EQ(falha.corMensagem, QColor(200, 0, 0));
    EXPECT_FALSE(falha.icone.isNull());
    EXPECT_EQ(falha.icone, falha.iconeFalha);
    EXPECT_EQ(falha.botao, QStringLiteral("Fechar"));
    EXPECT_EQ(falha.estadosAposRepetir, std::vector<int>(NUMERO_ETAPAS, V));
    EXPECT_TRUE(falha.errosAposRepetir.isEmpty()) << falha.errosAposRepetir.toStdString();

    // The second run went through: one device, so the version is shown.
    EXPECT_EQ(m_mensagens.texts(), QStringList{QString::fromUtf8("Atualizado com sucesso.\nVersão: 1.00.40")});
    EXPECT_NE(firmware("10.250.1.4").find("outcome=installed"), std::string::npos) << firmware("10.250.1.4");
    EXPECT_EQ(textos(kSimples).value(COL_VERSAO), QString::fromLatin1(kVersaoNova));
}

// The window on its own, as the main window opens it for one device.
class AbortoFirmware : public FirmwarePrincipal {
protected:
    void SetUp() override
    {
        FirmwarePrincipal::SetUp();
        abrirCom("");
    }
    ParametrosAtualizacao parametros(const char* ip, const char* serie, const std::string& arquivo)
    {
        ParametrosAtualizacao p;
        p.NumSerie = serie;
        p.IP = ip;
        p.ArquivoFirmware = arquivo;
        return p;
    }
};

TEST_F(AbortoFirmware, DuringTheTransferTheRunEndsWithoutResetOrRestore)
{
    const std::string arquivo = imagem("VTR1-grande.bin", 512 * 1024);
    responder(true);
    TFormAtualizaFirmware form(&janela());
    bool abortou = false;
    Vigia vigia([&] {
        if (abortou || form.estadoEtapa(ETAPA_ATUALIZAR_FIRMWARE) != ESTADO_EXECUTANDO) return;
        if (control<QProgressBar>(form, "prgAtualizando")->value() < 1) return;
        abortou = true;
        QTest::mouseClick(control<QPushButton>(form, "btnAbortar"), Qt::LeftButton);
    });
    const FimAtualizacaoJanela fim = form.atualizar(parametros("10.250.1.4", kSimples, arquivo));

    EXPECT_TRUE(abortou);
    EXPECT_EQ(m_perguntas, textosDe({"Tem certeza que quer abortar a atualização?"}));
    EXPECT_FALSE(fim.Concluida);
    EXPECT_EQ(form.estadoEtapa(ETAPA_RESETAR), TFormAtualizaFirmware::ESTADO_VAZIO);
    EXPECT_EQ(form.estadoEtapa(ETAPA_RESTAURAR_CONFIGURACOES), TFormAtualizaFirmware::ESTADO_VAZIO);
    // The transfer was cut short and the device brought back to the firmware it had.
    const std::string visto = firmware("10.250.1.4");
    EXPECT_NE(visto.find("mode=app"), std::string::npos) << visto;
    EXPECT_NE(visto.find("version=1.00.31"), std::string::npos) << visto;
    EXPECT_NE(visto.find("installed=0"), std::string::npos) << visto;
    EXPECT_EQ(fim.Resultado.Desfecho, DesfechoAtualizacao::Abortado);
    EXPECT_EQ(fim.Resultado.Etapa, ETAPA_ATUALIZAR_FIRMWARE);
    EXPECT_FALSE(fim.Resultado.ForaDaAplicacao);
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AbortoFirmware, WhileTheEnginesQuestionIsOpenTheWorkerIsReleased)
{
    // Updated from its boot loader: nothing could be saved, so the engine
    // asks before restoring from an old file; the abort comes from inside
    // that question.
    const std::string arquivo = imagem("VTR1-1.00.40.bin");
    TFormAtualizaFirmware form(&janela());
    TFormConfirmacao::setHook([&](const QString& pergunta, bool, const QString&) {
        m_perguntas << pergunta;
        if (pergunta.startsWith(QStringLiteral("Deseja restaurar")))
            QTest::mouseClick(control<QPushButton>(form, "btnAbortar"), Qt::LeftButton);
        return true;
    });
    ParametrosAtualizacao p = parametros("10.250.1.1", kBlocos, arquivo);
    p.EmBootLoader = true;
    const FimAtualizacaoJanela fim = form.atualizar(p);

    EXPECT_EQ(m_perguntas, textosDe({"Deseja restaurar as configurações de um arquivo antigo?",
                                     "Tem certeza que quer abortar a atualização?"}));
    EXPECT_FALSE(fim.Concluida);
    EXPECT_EQ(form.estadoEtapa(ETAPA_SALVAR_CONFIGURACOES), ESTADO_FALHOU);
    EXPECT_EQ(control<QLabel>(form, "lblMsgErroSalvando")->text(),
              QString::fromUtf8("Sem aplicação - não é possível ler as configurações"));
    EXPECT_EQ(form.estadoEtapa(ETAPA_ATUALIZAR_FIRMWARE), ESTADO_CONCLUIDO);
    // The restore was never tried: the line stays as the question left it.
    EXPECT_EQ(form.estadoEtapa(ETAPA_RESTAURAR_CONFIGURACOES), ESTADO_EXECUTANDO);
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();
}

// Two devices given the version they already run: each window waits with
// its warning, and the summary lists both versions of each.
TEST_F(FirmwarePrincipal, DevicesKeepingTheirVersionAreSummedAsUnchanged)
{
    abrirCom(imagem("VTR-1.00.31.bin", 4096, "1.00.31"));
    responder(true);
    selecionar({kTftp, kSimples});

    QStringList avisos;
    QString resumo;
    QString total;
    Vigia vigia([&] {
        if (auto* f = modalAberto<TFormAtualizaFirmware>()) {
            if (!control<QPushButton>(*f, "btnRepetir")->isVisible()) return;
            avisos << control<QLabel>(*f, "lblMensagemFinal")->text();
            QTest::mouseClick(control<QPushButton>(*f, "btnAbortar"), Qt::LeftButton);
        } else if (auto* r = modalAberto<TFormResumoAtualizacao>()) {
            total = control<QLabel>(*r, "lblTotal")->text();
            QTest::mouseClick(control<QPushButton>(*r, "btnCopiar"), Qt::LeftButton);
            resumo = QApplication::clipboard()->text();
            r->accept();
        }
    });
    QTest::mouseClick(c<QToolButton>("btnAtualizar"), Qt::LeftButton);

    const QString aviso = QString::fromUtf8("O firmware não foi alterado: o equipamento continua com a versão "
                                            "1.00.31.\nClique Repetir para tentar novamente.");
    EXPECT_EQ(avisos, QStringList({aviso, aviso}));
    EXPECT_EQ(total, QStringLiteral("0 de 2 equipamentos atualizados."));
    const QStringList linhas = resumo.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 3) << resumo.toStdString();
    EXPECT_EQ(linhas[1], QStringLiteral("7:1:0:2\t10.250.1.2\t1.00.31\t1.00.31\tInalterado"));
    EXPECT_EQ(linhas[2], QStringLiteral("7:1:0:4\t10.250.1.4\t1.00.31\t1.00.31\tInalterado"));
    // The images did go out: the devices took them and kept their version.
    for (const char* ip : {"10.250.1.2", "10.250.1.4"}) {
        const std::string visto = firmware(ip);
        EXPECT_NE(visto.find("version=1.00.31"), std::string::npos) << visto;
        EXPECT_EQ(visto.find("received=0"), std::string::npos) << visto;
    }
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();
}

// The window on its own when the device keeps its version: neither success
// nor failure, but the warning, with "Repetir" and "Fechar" as after a failure.
using AvisoFirmware = AbortoFirmware;

TEST_F(AvisoFirmware, TheDeviceKeepingItsVersionIsShownAsAWarning)
{
    const std::string arquivo = imagem("VTR1-1.00.31.bin", 4096, "1.00.31");
    responder(true);
    TFormAtualizaFirmware form(&janela());
    struct Vista {
        bool vista = false;
        QString mensagem;
        QColor cor;
        QImage icone;
        QImage iconeAviso;
        QImage iconeFalha;
        QString botao;
        std::vector<int> estados;
    } v;
    Vigia vigia([&] {
        if (v.vista || !control<QPushButton>(form, "btnRepetir")->isVisible()) return;
        v.vista = true;
        auto* mensagem = control<QLabel>(form, "lblMensagemFinal");
        v.mensagem = mensagem->isVisible() ? mensagem->text() : QString();
        v.cor = mensagem->palette().color(QPalette::WindowText);
        auto* icone = control<QLabel>(form, "imgMensagemFinal");
        if (icone->isVisible()) v.icone = icone->pixmap().toImage();
        v.iconeAviso = control<QLabel>(form, "imgAviso")->pixmap().toImage();
        v.iconeFalha = control<QLabel>(form, "imgFailed")->pixmap().toImage();
        v.botao = control<QPushButton>(form, "btnAbortar")->text();
        for (int e = 0; e < NUMERO_ETAPAS; ++e)
            v.estados.push_back(form.estadoEtapa(e));
        QTest::mouseClick(control<QPushButton>(form, "btnAbortar"), Qt::LeftButton);
    });
    const FimAtualizacaoJanela fim = form.atualizar(parametros("10.250.1.4", kSimples, arquivo));

    ASSERT_TRUE(v.vista);
    EXPECT_EQ(v.mensagem, QString::fromUtf8("O firmware não foi alterado: o equipamento continua com a versão "
                                            "1.00.31.\nClique Repetir para tentar novamente."));
    EXPECT_EQ(v.cor, QColor(170, 105, 0));
    EXPECT_FALSE(v.icone.isNull());
    EXPECT_EQ(v.icone, v.iconeAviso);
    EXPECT_NE(v.icone, v.iconeFalha);
    EXPECT_EQ(v.botao, QStringLiteral("Fechar"));
    // Every step went through: only the version says the firmware stayed.
    EXPECT_EQ(v.estados, std::vector<int>(NUMERO_ETAPAS, ESTADO_CONCLUIDO));
    EXPECT_TRUE(fim.Concluida);
    EXPECT_EQ(fim.Resultado.Desfecho, DesfechoAtualizacao::Inalterado);
    EXPECT_EQ(fim.Resultado.VersaoAntes, "1.00.31");
    EXPECT_EQ(fim.Resultado.VersaoDepois, "1.00.31");
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();
}

// A device that stops answering during the transfer cannot be brought back:
// the failure says so whole, with the commands that do it.
TEST_F(AvisoFirmware, ADeviceLeftInItsBootLoaderIsAFailureWithItsRecoveryCommands)
{
    const std::string arquivo = imagem("VTR1-grande.bin", 512 * 1024);
    responder(true);
    TFormAtualizaFirmware form(&janela());
    bool calado = false;
    QString mensagem;
    QColor cor;
    Vigia vigia([&] {
        if (!calado && form.estadoEtapa(ETAPA_ATUALIZAR_FIRMWARE) == ESTADO_EXECUTANDO &&
            control<QProgressBar>(form, "prgAtualizando")->value() >= 1) {
            calado = true;
            ASSERT_EQ(m_frota->Control("silent 10.250.1.4 on"), "ok 1");
        }
        if (!control<QPushButton>(form, "btnRepetir")->isVisible()) return;
        mensagem = control<QLabel>(form, "lblMensagemFinal")->text();
        cor = control<QLabel>(form, "lblMensagemFinal")->palette().color(QPalette::WindowText);
        QTest::mouseClick(control<QPushButton>(form, "btnAbortar"), Qt::LeftButton);
    });
    const FimAtualizacaoJanela fim = form.atualizar(parametros("10.250.1.4", kSimples, arquivo));

    ASSERT_TRUE(calado);
    EXPECT_TRUE(fim.Concluida);
    EXPECT_EQ(fim.Resultado.Desfecho, DesfechoAtualizacao::Falhou);
    EXPECT_TRUE(fim.Resultado.ForaDaAplicacao);
    EXPECT_TRUE(mensagem.contains(QString::fromUtf8("O equipamento ficou no boot loader, sem a aplicação. Para "
                                                    "trazê-lo de volta: zeda-cli bootloader leave 10.250.1.4 e "
                                                    "depois zeda-cli restore 10.250.1.4\n")))
        << mensagem.toStdString();
    EXPECT_EQ(cor, QColor(200, 0, 0));
    // The same text goes to the summary of a batch.
    EXPECT_TRUE(TFormResumoAtualizacao::textoResultado(fim).contains(
        QStringLiteral("zeda-cli bootloader leave 10.250.1.4 e depois zeda-cli restore 10.250.1.4")))
        << TFormResumoAtualizacao::textoResultado(fim).toStdString();
}

}  // namespace
}  // namespace zeda::gui
