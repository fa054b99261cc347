// The tests window's frame against the simulated fleet: the layout by model,
// the guard of device actions, the header's address and serial rules, the
// sections' hooks, closing, and the main window opening it.

#include "BancadaTestes.h"

#include "app/TTestDriver.h"
#include "protocol/TConectorVTR1.h"
#include "protocol/TNotificacaoVTR1.h"
#include "support/VersaoArquivo.h"
#include "ui/common/TNotificador.h"
#include "ui/main/TFormConfirmacao.h"
#include "ui/main/TFormZEDAPrincipal.h"
#include "ui/main/TListaEquipamentos.h"
#include "ui/main/TMonitoramento.h"
#include "ui/tests/RotinasTestes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <ostream>
#include <string>
#include <vector>

namespace zeda::gui {
namespace {

using FrameTestes = BancadaTestes;

// Answers every confirmation with `resposta` and keeps what was asked.
class RespostaConfirmacao {
public:
    // The hook is static in TFormConfirmacao and its lambda captures this object, so the object
    // must stay alive for every question it is to answer. Copying is deleted because the end of a
    // copy would clear the hook while the first object still counts on it.
    explicit RespostaConfirmacao(bool resposta)
    {
        TFormConfirmacao::setHook([this, resposta](const QString& pergunta, bool simPadrao, const QString& titulo) {
            // One entry reads "question | title | default", where the last part tells which answer
            // the dialog would preselect, not the one given. A refusal by default titled Confirmar
            // ends in " | Confirmar | não".
            perguntas.push_back(pergunta + QStringLiteral(" | ") + titulo +
                                (simPadrao ? QStringLiteral(" | sim") : QStringLiteral(" | não")));
            return resposta;
        });
    }
    // Installs an empty hook instead of restoring an earlier one, so two of these objects must not
    // overlap: the end of one would leave the other without questions.
    ~RespostaConfirmacao() { TFormConfirmacao::setHook({}); }
    RespostaConfirmacao(const RespostaConfirmacao&) = delete;
    RespostaConfirmacao& operator=(const RespostaConfirmacao&) = delete;

    QStringList perguntas;
};

// Finds the tab by the object name of its page, so the checks do not depend on tab order. An
// unknown name records a failure besides returning false; otherwise a misspelt name would satisfy
// an EXPECT_FALSE.
bool abaVisivel(QTabWidget* abas, const char* nome)
{
    for (int i = 0; i < abas->count(); ++i)
        if (abas->widget(i)->objectName() == QLatin1String(nome)) return abas->isTabVisible(i);
    ADD_FAILURE() << "no tab " << nome;
    return false;
}

// ------------------------------------------------------------------ layout

struct CasoLayout {
    const char* modelo;
    const char* versao;
    // The three flags are the expected visibility of tbsImagem, tbsEtc and tbsArquivosVTR3, the
    // tabs that differ between the models listed below.
    bool imagem;
    bool etc;
    bool arquivos;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the type. Without it a failing case would be printed as raw bytes.
void PrintTo(const CasoLayout& caso, std::ostream* saida)
{
    *saida << caso.modelo;
}

class LayoutPorModelo : public FrameTestes, public ::testing::WithParamInterface<CasoLayout> {};

TEST_P(LayoutPorModelo, ActivationShowsTheTypeAndTheModelsTabs)
{
    const CasoLayout& caso = GetParam();
    abrir(caso.modelo);
    EXPECT_EQ(c<QLabel>("lblTipo")->text(), QString::fromLatin1(caso.modelo));
    auto* abas = c<QTabWidget>("pctGeral");
    EXPECT_EQ(abaVisivel(abas, "tbsImagem"), caso.imagem);
    EXPECT_EQ(abaVisivel(abas, "tbsEtc"), caso.etc);
    EXPECT_EQ(abaVisivel(abas, "tbsArquivosVTR3"), caso.arquivos);
    // These two tabs have the same expectation for every model, hidden and shown, and therefore
    // need no column in CasoLayout.
    EXPECT_FALSE(abaVisivel(abas, "tbsInterno"));
    EXPECT_TRUE(abaVisivel(abas, "tbsConfigurarIP"));

    // The reads of "Mostrar ao ativar comunicação" and the locked header.
    EXPECT_EQ(c<QLineEdit>("edtNumSerie")->text(), QString::fromStdString(serieDoModelo(caso.modelo)));
    EXPECT_EQ(c<QLineEdit>("edtVersao")->text(), QString::fromLatin1(caso.versao));
    EXPECT_FALSE(c<QComboBox>("cboNumSerie")->isEnabled());
    EXPECT_TRUE(c<QLineEdit>("edtEnderecoIP")->isReadOnly());
    EXPECT_TRUE(c<QCheckBox>("chkAtivarComunicacao")->isChecked());
    // The version is checked in the edit and again in the shared state, since the sections read it
    // from the state and not from the header.
    EXPECT_EQ(janela().Estado().versao, caso.versao);
    // Only VT-R3 expects a timeout of 1000 after activation; the other models expect 0. The
    // std::string makes this a comparison of text, where two const char* would compare addresses.
    EXPECT_EQ(janela().Conector().Timeout(), std::string(caso.modelo) == "VT-R3" ? 1000 : 0);

    // Switching off unlocks the header and stops the connector.
    c<QCheckBox>("chkAtivarComunicacao")->setChecked(false);
    // Nothing waits between the change of the box and these checks, so the connector must have
    // stopped and the header must be unlocked by the time setChecked returns.
    EXPECT_FALSE(janela().Conector().Iniciado());
    EXPECT_TRUE(c<QComboBox>("cboNumSerie")->isEnabled());
    EXPECT_FALSE(c<QLineEdit>("edtEnderecoIP")->isReadOnly());
}

INSTANTIATE_TEST_SUITE_P(Modelos, LayoutPorModelo,
                         ::testing::Values(CasoLayout{"PAXEL", "1.00.40", true, false, true},
                                           CasoLayout{"ORIM40", "1.00.38", true, true, true},
                                           CasoLayout{"VT-R1", "1.00.31", true, true, false},
                                           CasoLayout{"VT-R3", "1.00.31", false, false, true}),
                         [](const ::testing::TestParamInfo<CasoLayout>& info) {
                             // GoogleTest does not accept a hyphen in a parameter name, so "VT-R1"
                             // becomes "VTR1". The names must stay distinct after the removal.
                             std::string nome = info.param.modelo;
                             std::erase(nome, '-');
                             return nome;
                         });

TEST_F(FrameTestes, CaptionCarriesTheProgramVersionAndTheTabsTheirNames)
{
    abrir("PAXEL", false);
    EXPECT_EQ(janela().windowTitle(),
              QStringLiteral("Testes de hardware - ZEDA ") + QString::fromStdString(VersaoArquivo()));
    QStringList titulos;
    auto* abas = c<QTabWidget>("pctGeral");
    for (int i = 0; i < abas->count(); ++i)
        titulos << abas->widget(i)->objectName() + QLatin1Char('=') + abas->tabText(i);
    // QTabWidget counts hidden tabs too, so the list holds tbsInterno and pins the order and
    // caption of all ten pages. A new, renamed or moved page has to be changed here as well.
    EXPECT_EQ(titulos, listaDe({"tbsInformacoes=Informações", "tbsDispositivos=Dispositivos", "tbsMensagens=Mensagens",
                                "tbsImagem=Imagem", "tbsNotificacoes=Notificações", "tbsConfiguracao=Configuração",
                                "tbsEtc=Etc.", "tbsArquivosVTR3=Arquivos", "tbsConfigurarIP=Config. IP",
                                "tbsInterno=(interno)"}));
    EXPECT_TRUE(c<QCheckBox>("chkMostrarAoAtivar")->isChecked());
    EXPECT_EQ(c<QLabel>("lblTipo")->text(), QStringLiteral("---"));
}

// ------------------------------------------------------------------- guard

TEST_F(FrameTestes, AnActionWithCommunicationOffAsksAndNoSendsNothing)
{
    abrir("PAXEL", false);
    const std::string ip = ipDoModelo("PAXEL");
    // Snapshot of the simulator's count of what the device received. It is compared as text, which
    // is enough because only equality matters: unchanged after "no", changed after "yes".
    const std::string antes = campoDoSimulador(ip, "received");
    {
        // The block ends the refusing hook before the accepting one is installed. In a shared
        // scope, the first destructor to run would clear the hook for both.
        RespostaConfirmacao nao(false);
        QTest::mouseClick(c<QPushButton>("btnLerNumSerie"), Qt::LeftButton);
        EXPECT_EQ(nao.perguntas, listaDe({"Comunicação não está ativada. Ativar comunicação? | Confirmar | não"}));
    }
    EXPECT_FALSE(janela().Conector().Iniciado());
    EXPECT_FALSE(c<QCheckBox>("chkAtivarComunicacao")->isChecked());
    EXPECT_TRUE(c<QLineEdit>("edtNumSerie")->text().isEmpty());
    EXPECT_TRUE(m_mensagens.texts().isEmpty());
    EXPECT_EQ(campoDoSimulador(ip, "received"), antes);

    // "Yes" switches communication on and the action goes on.
    {
        RespostaConfirmacao sim(true);
        QTest::mouseClick(c<QPushButton>("btnLerVersao"), Qt::LeftButton);
        // One click may ask just once: after the activation the same click carries on to the
        // version read without a second question.
        EXPECT_EQ(sim.perguntas.size(), 1);
    }
    EXPECT_TRUE(c<QCheckBox>("chkAtivarComunicacao")->isChecked());
    EXPECT_EQ(c<QLineEdit>("edtVersao")->text(), QStringLiteral("1.00.40"));
    EXPECT_NE(campoDoSimulador(ip, "received"), antes);
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();
}

// ----------------------------------------------------------------- address

struct CasoEndereco {
    const char* nome;
    const char* serie;
    const char* endereco;
    const char* mensagem;  // nullptr: none
    // When this is false the connector must not have started and porta is not compared, so the 0
    // in those rows is only a filler.
    bool iniciado;
    std::uint16_t porta;
    const char* tipo;
};

void PrintTo(const CasoEndereco& caso, std::ostream* saida)
{
    *saida << caso.nome;
}

class EnderecoAtivacao : public FrameTestes, public ::testing::WithParamInterface<CasoEndereco> {};

TEST_P(EnderecoAtivacao, AddressTextDecidesWhereTheConnectorTalks)
{
    const CasoEndereco& caso = GetParam();
    std::vector<std::string> linhas = frota();
    linhas.emplace_back("ip=10.250.1.7 port=6000 serial=1:2:3:7 model=TIRSO version=1.00.37");
    iniciarFrota(linhas);
    abrirSemDispositivo();
    janela().DefinirDispositivo(QString::fromLatin1(caso.serie), QString::fromLatin1(caso.endereco));
    // Activation is called directly instead of through the check box, so the box has to follow the
    // outcome: checked if the connector started, unchecked if the input was refused.
    janela().AtivarComunicacao();

    EXPECT_EQ(janela().Conector().Iniciado(), caso.iniciado);
    EXPECT_EQ(c<QCheckBox>("chkAtivarComunicacao")->isChecked(), caso.iniciado);
    if (caso.mensagem) {
        ASSERT_FALSE(m_mensagens.texts().isEmpty());
        // Only the start is compared, because "Erro: " is followed by a detail that the test does
        // not fix. The expected text holds "ç", which needs fromUtf8; the other columns are plain
        // ASCII and can go through fromLatin1.
        EXPECT_TRUE(m_mensagens.last().startsWith(QString::fromUtf8(caso.mensagem)))
            << m_mensagens.last().toStdString();
    } else {
        EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();
    }
    if (caso.iniciado) {
        EXPECT_EQ(janela().Conector().Porta(), caso.porta);
    }
    // The type stays "---" unless a device answered. WrongPort shows the difference between
    // started and answered: the connector runs on 5546, yet no model is known.
    EXPECT_EQ(c<QLabel>("lblTipo")->text(), QString::fromLatin1(caso.tipo));
}

INSTANTIATE_TEST_SUITE_P(
    Casos, EnderecoAtivacao,
    ::testing::Values(CasoEndereco{"DefaultPort", "1:2:3:1", "10.250.1.1", nullptr, true, 5546, "PAXEL"},
                      CasoEndereco{"OwnPort", "1:2:3:7", "10.250.1.7:6000", nullptr, true, 6000, "TIRSO"},
                      // The device listens on 6000 only: nothing answers, the
                      // box stays checked with the error.
                      CasoEndereco{"WrongPort", "1:2:3:7", "10.250.1.7", "Erro: ", true, 5546, "---"},
                      CasoEndereco{"BadAddress", "1:2:3:1", "10.0.0.300", "Endereço IP inválido", false, 0, "---"},
                      CasoEndereco{"BadPort", "1:2:3:1", "10.250.1.1:70000", "Endereço IP inválido", false, 0, "---"},
                      CasoEndereco{"NoSerial", "", "10.250.1.1", "Escolha ou digite um número de série", false, 0,
                                   "---"}),
    [](const ::testing::TestParamInfo<CasoEndereco>& info) { return std::string(info.param.nome); });

TEST_F(FrameTestes, FailedReadsAtActivationShowTheReadErrorLook)
{
    // A device that ignores everything: both reads fail quietly in their edits.
    std::vector<std::string> linhas = frota();
    // The address is valid and the connector can start, so the failure comes from the missing
    // answers. That is a different path from a refused address, where activation stops before any
    // read.
    linhas.emplace_back("ip=10.250.1.8 serial=1:2:3:8 model=PAXEL silent=yes");
    iniciarFrota(linhas);
    abrirSemDispositivo();
    janela().DefinirDispositivo(QStringLiteral("1:2:3:8"), QStringLiteral("10.250.1.8"));
    janela().AtivarComunicacao();
    EXPECT_TRUE(MostraErroLeitura(c<QLineEdit>("edtNumSerie")));
    EXPECT_TRUE(MostraErroLeitura(c<QLineEdit>("edtVersao")));
    EXPECT_EQ(c<QLineEdit>("edtVersao")->text(), QStringLiteral("ERRO LEITURA"));
    EXPECT_FALSE(janela().Estado().respondeuAoAtivar);
    // Only the model's read reaches the user.
    ASSERT_EQ(m_mensagens.texts().size(), 1);
    EXPECT_TRUE(m_mensagens.last().startsWith(QStringLiteral("Erro: ")));
}

// ------------------------------------------------------------------ serial

TEST_F(FrameTestes, HexadecimalSerialBecomesCanonicalWhenLeavingTheCombo)
{
    abrirSemDispositivo();
    janela().show();
    auto* combo = c<QComboBox>("cboNumSerie");
    auto* endereco = c<QLineEdit>("edtEnderecoIP");
    // Types the text and then sends the FocusOut event straight to the line edit. The test thus
    // does not rely on the window system moving the focus, and sendEvent returns after the handler
    // ran, so the results can be checked at once.
    auto sair = [&](const QString& digitado) {
        combo->lineEdit()->clear();
        typeText(combo->lineEdit(), digitado);
        QFocusEvent saida(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(combo->lineEdit(), &saida);
    };

    // An item: selected, its address filled in.
    sair(QStringLiteral("0001-0002-0003-0003"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("1:2:3:3"));
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(endereco->text(), QStringLiteral("10.250.1.3"));

    // Not an item: the canonical form, and no address.
    sair(QStringLiteral("0001-0002-0003-0063"));
    // The dashed form is hexadecimal and the canonical one decimal: the last group 0063 is 6 * 16
    // + 3 = 99, and the leading zeros go, which gives 1:2:3:99.
    EXPECT_EQ(combo->currentText(), QStringLiteral("1:2:3:99"));
    EXPECT_TRUE(endereco->text().isEmpty());

    // No serial number at all: left as typed.
    endereco->setText(QStringLiteral("10.250.1.9"));
    sair(QStringLiteral("xyz"));
    EXPECT_EQ(combo->currentText(), QStringLiteral("xyz"));
    EXPECT_EQ(endereco->text(), QStringLiteral("10.250.1.9"));
    EXPECT_EQ(c<QLabel>("lblTipo")->text(), QStringLiteral("---"));
}

TEST_F(FrameTestes, StoredEntriesFollowTheKnownDevicesAndSavingKeepsTheDirectQuery)
{
    // Both entries are stored before the window opens. The first has the serial of a fleet device
    // but another address, the second belongs to no device of the fleet; they exercise merging and
    // appending.
    SalvarConfigVTR1({"1:2:3:3", "10.9.9.3", 5546, true, "/tmp/orim"}, arquivoConfig());
    SalvarConfigVTR1({"9:9:9:9", "10.9.9.9", 6001, false, {}}, arquivoConfig());
    abrirSemDispositivo();
    QStringList itens;
    auto* combo = c<QComboBox>("cboNumSerie");
    for (int i = 0; i < combo->count(); ++i)
        itens << combo->itemText(i);
    // The stored 1:2:3:3 merges with the known device instead of appearing twice, and 9:9:9:9
    // follows the six known ones. The indexes 2 and 6 used below rest on this order.
    EXPECT_EQ(itens, listaDe({"1:2:3:1", "1:2:3:2", "1:2:3:3", "1:2:3:4", "1:2:3:5", "1:2:3:6", "9:9:9:9"}));
    // The merged entry takes its local folder from the stored configuration, although its address
    // comes from the device list.
    EXPECT_EQ(janela().Selecionaveis()[2].PastaLocal, "/tmp/orim");

    // A stored device keeps its address; a known one shows where the list saw it.
    janela().SelecionarDispositivo(6);
    // The port 6001 is written after the address because it is not the default; the next selection
    // is on 5546 and shows the bare address.
    EXPECT_EQ(c<QLineEdit>("edtEnderecoIP")->text(), QStringLiteral("10.9.9.9:6001"));
    janela().SelecionarDispositivo(2);
    EXPECT_EQ(c<QLineEdit>("edtEnderecoIP")->text(), QStringLiteral("10.250.1.3"));

    c<QLineEdit>("edtEnderecoIP")->setText(QStringLiteral("10.250.1.33:5600"));
    janela().SalvarSelecao();
    // Reads the file again, so the checks cover what was really written and not the window's
    // memory. The list stays in a variable because the pointer found in it is used in the lines
    // that follow.
    const TListaConfigVTR1 guardados = CarregarConfigsVTR1(arquivoConfig());
    const TConfiguracaoVTR1* orim = BuscarConfigPorNumSerie(guardados, "1:2:3:3");
    ASSERT_NE(orim, nullptr);
    EXPECT_EQ(orim->EnderecoIP, "10.250.1.33");
    EXPECT_EQ(orim->Porta, 5600);
    // True comes from the entry stored at the start, so saving a new address must update that
    // entry and not rebuild it from the header texts alone.
    EXPECT_TRUE(orim->ConsultarDireto);
    EXPECT_EQ(janela().DispositivosConhecidos()[2].Porta, 5600);

    // A new serial becomes an item of its own.
    combo->setEditText(QStringLiteral("7:7:7:7"));
    c<QLineEdit>("edtEnderecoIP")->setText(QStringLiteral("10.250.1.77"));
    janela().SalvarSelecao();
    // Seven items stood in the combo, so the new serial makes eight, is appended at index 7 and
    // becomes the current one.
    EXPECT_EQ(combo->count(), 8);
    EXPECT_EQ(combo->currentIndex(), 7);
    EXPECT_NE(BuscarConfigPorNumSerie(CarregarConfigsVTR1(arquivoConfig()), "7:7:7:7"), nullptr);
}

// ---------------------------------------------------------------- sections

// A section that writes down every hook the frame calls, with what it saw.
class SecaoEspia : public TSecaoTestes {
public:
    // The list belongs to the test and is held by reference, so it must be alive whenever the
    // window calls a hook. The test clears it between steps to look at one phase at a time.
    SecaoEspia(TContextoTestes& contexto, QStringList& registro) : TSecaoTestes(contexto), m_registro(registro) {}

    void AoAtivar() override
    {
        const TEstadoTestes& e = m_contexto.Estado();
        m_registro << QStringLiteral("ativar %1 %2 %3:%4")
                          .arg(e.modelo)
                          .arg(QString::fromStdString(e.versao), QString::fromStdString(e.ip))
                          .arg(e.porta);
    }
    void AoDesativar() override
    {
        m_registro << QStringLiteral("desativar conector=%1").arg(m_contexto.Conector().Iniciado());
    }
    void AoSelecionar() override { m_registro << QStringLiteral("selecionar ") + m_contexto.EnderecoTexto(); }
    void AoMostrarPagina() override { m_registro << QStringLiteral("pagina"); }
    void AoNotificar(const TNotificacao& n) override
    {
        if (n.kind() == KIND_NOTIFICACAO) {
            m_registro << QStringLiteral("notificacao 2 %1 %2")
                              .arg(QString::fromStdString(n.text()))
                              .arg(n.objectAs<TNotificacaoVTR1>() ? QStringLiteral("com objeto")
                                                                  : QStringLiteral("sem objeto"));
        } else {
            m_registro << QStringLiteral("notificacao %1").arg(n.kind());
        }
    }
    void AoFechar() override
    {
        m_registro << QStringLiteral("fechar conector=%1").arg(m_contexto.Conector().Iniciado());
    }

private:
    QStringList& m_registro;
};

TEST_F(FrameTestes, SectionsHearEveryHookInOrder)
{
    QStringList registro;
    // The factory must be set before abrir, which opens the window that uses it. It supplies one
    // section, for the notifications page, so a "pagina" entry can only stand for that page.
    m_fabrica = [&registro](TContextoTestes& contexto) {
        return std::vector<SecaoCriada>{{PaginaTestes::Notificacoes, new SecaoEspia(contexto, registro)}};
    };
    abrir("PAXEL");
    // Selection (with its kind-4 item, delivered by the notifier's timer),
    // then the layout of the activation.
    ASSERT_TRUE(QTest::qWaitFor([&] { return registro.contains(QStringLiteral("notificacao 4")); }, 2000));
    // Only the first two entries are compared, since the timer decides when "notificacao 4" joins
    // the list.
    EXPECT_EQ(registro.mid(0, 2), listaDe({"selecionar 10.250.1.1", "ativar 5 1.00.40 10.250.1.1:5546"}));

    // A device notification arrives as kind 2 with the device's address.
    // (The device sends notifications to a console it has synchronised with.)
    registro.clear();
    janela().Conector().LerRelogio();
    const std::string ok = controle("notify 10.250.1.1 7 0100000000000000");
    // rfind with position 0 matches only at the start of the reply, so this tests for a reply that
    // begins with "ok".
    ASSERT_EQ(ok.rfind("ok", 0), 0u) << ok;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return registro.contains(QStringLiteral("notificacao 2 10.250.1.1 com objeto")); }, 3000))
        << registro.join(QLatin1Char('\n')).toStdString();

    // The section's tab, then a locked tab bar refusing another page.
    registro.clear();
    auto* abas = c<QTabWidget>("pctGeral");
    abas->setCurrentWidget(janela().Pagina(PaginaTestes::Notificacoes));
    janela().BloquearTrocaPagina(true);
    abas->setCurrentIndex(0);
    EXPECT_EQ(abas->currentWidget(), janela().Pagina(PaginaTestes::Notificacoes));
    janela().BloquearTrocaPagina(false);
    abas->setCurrentIndex(0);
    EXPECT_EQ(abas->currentIndex(), 0);
    // A single entry is expected: showing the section's page calls the hook, the refused change
    // brings the page back without calling it again, and page 0 has no section here.
    EXPECT_EQ(registro, listaDe({"pagina"}));

    // Closing: the section stops while the connector still runs, then the
    // connector stops.
    registro.clear();
    QTest::mouseClick(c<QPushButton>("btnFechar"), Qt::LeftButton);
    // A section may still use the device in AoDesativar but no longer in AoFechar, where the
    // connector has already stopped. Swapping the two steps would change both numbers.
    EXPECT_EQ(registro, listaDe({"desativar conector=1", "fechar conector=0"}));
    EXPECT_FALSE(janela().Conector().Iniciado());
    EXPECT_TRUE(janela().Fechada());
    EXPECT_FALSE(janela().isVisible());
}

TEST_F(FrameTestes, TimeoutGrandeSetsTheBudget)
{
    abrir("PAXEL");
    auto* grande = c<QCheckBox>("chkTimeoutGrande");
    grande->setChecked(true);
    EXPECT_EQ(janela().Conector().Timeout(), 6000);
    grande->setChecked(false);
    // Unchecking returns to 0, the same value the layout test expects for a PAXEL after
    // activation.
    EXPECT_EQ(janela().Conector().Timeout(), 0);
}

// ------------------------------------------------------------- main window

class AberturaPrincipal : public BancadaTestes {
protected:
    void abrirPrincipal()
    {
        iniciarFrota();
        OpcoesZEDA o;
        o.ArquivoConfig = arquivoConfig();
        o.PastaIdioma = m_pasta.path();
        o.Localidade = QStringLiteral("pt_BR");
        // One hour, far longer than a test, so the list's periodic ageing does not interfere with
        // the counts of devices and reloads.
        o.IntervaloEnvelhecimentoMs = 3600 * 1000;
        m_principal = std::make_unique<TFormZEDAPrincipal>(std::move(o));
        m_principal->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_principal.get()));
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_principal->recargas() >= 1; }, 30000));
        ASSERT_EQ(lista()->quantidade(), 6);
    }
    TListaEquipamentos* lista() { return control<TListaEquipamentos>(*m_principal, "lstEquipamentos"); }
    void selecionar(const std::string& modelo)
    {
        QTreeWidgetItem* linha = lista()->procurar(QString::fromStdString(serieDoModelo(modelo)));
        ASSERT_NE(linha, nullptr);
        // Sets both the current item and the selection, so the row is the chosen one whichever of
        // the two an action looks at.
        lista()->clearSelection();
        lista()->setCurrentItem(linha);
        linha->setSelected(true);
    }
    std::vector<TFormTestes*> janelasAbertas()
    {
        std::vector<TFormTestes*> abertas;
        // The visibility filter matters: a closed window can remain among the top-level widgets
        // until it is deleted.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<TFormTestes*>(w); t && t->isVisible()) abertas.push_back(t);
        return abertas;
    }

    // A member of the derived fixture is destroyed before those of BancadaTestes, so the main
    // window goes before the bench members it was opened with.
    std::unique_ptr<TFormZEDAPrincipal> m_principal;
};

TEST_F(AberturaPrincipal, DoubleClickOpensAModalWindowOnTheRowAndReloadsAfter)
{
    abrirPrincipal();
    selecionar("ORIM40");
    const int recargas = m_principal->recargas();
    QStringList visto;
    // Has to be registered before the double click, because a modal window keeps the emit below
    // from returning until it is closed. What it shows is gathered in visto and compared after it
    // has closed.
    onNextModal([&](QWidget& dialogo) {
        auto* testes = qobject_cast<TFormTestes*>(&dialogo);
        if (!testes) {
            ADD_FAILURE() << "the modal window is no tests window";
            // Even the wrong dialog must be closed, or its modal loop would keep the test waiting.
            dialogo.close();
            return;
        }
        visto << testes->NumSerieTexto() << testes->EnderecoTexto() << control<QLabel>(*testes, "lblTipo")->text();
        visto << QString::number(testes->DispositivosConhecidos().size());
        QTest::mouseClick(control<QPushButton>(*testes, "btnFechar"), Qt::LeftButton);
    });
    emit lista()->itemDoubleClicked(lista()->procurar(QStringLiteral("1:2:3:3")), 0);
    EXPECT_EQ(visto, listaDe({"1:2:3:3", "10.250.1.3", "ORIM40", "6"}));
    EXPECT_GT(m_principal->recargas(), recargas);
    EXPECT_TRUE(janelasAbertas().empty());
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(AberturaPrincipal, ModalWindowHoldsMonitoringUntilItCloses)
{
    abrirPrincipal();
    selecionar("PAXEL");
    m_principal->alternarMonitoramento();
    ASSERT_TRUE(m_principal->monitorando());
    auto* monitor = m_principal->findChild<TMonitoramento*>();
    ASSERT_NE(monitor, nullptr);
    ASSERT_TRUE(monitor->temporizador().isActive());
    bool envelhecendoDurante = true;
    onNextModal([&](QWidget& dialogo) {
        envelhecendoDurante = monitor->temporizador().isActive();
        dialogo.close();
    });
    QTest::mouseClick(control<QToolButton>(*m_principal, "btnTestes"), Qt::LeftButton);
    EXPECT_FALSE(envelhecendoDurante);
    EXPECT_TRUE(m_principal->monitorando());
    EXPECT_TRUE(monitor->temporizador().isActive());
}

TEST_F(AberturaPrincipal, MultiWindowOpensSeveralWhileTheListKeepsWorking)
{
    abrirPrincipal();
    m_principal->alternarMultiJanela();
    selecionar("PAXEL");
    QTest::mouseClick(control<QToolButton>(*m_principal, "btnTestes"), Qt::LeftButton);
    selecionar("VT-R1");
    control<QAction>(*m_principal, "mnuTestes")->trigger();

    std::vector<TFormTestes*> abertas = janelasAbertas();
    ASSERT_EQ(abertas.size(), 2u);
    QStringList tipos;
    for (TFormTestes* t : abertas) {
        EXPECT_FALSE(t->isModal());
        EXPECT_TRUE(t->Conector().Iniciado());
        tipos << control<QLabel>(*t, "lblTipo")->text();
    }
    tipos.sort();
    EXPECT_EQ(tipos, listaDe({"PAXEL", "VT-R1"}));

    // The list reloads while both are open.
    const int recargas = m_principal->recargas();
    QTest::mouseClick(control<QToolButton>(*m_principal, "btnRecarregar"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_principal->recargas() > recargas; }, 30000));
    EXPECT_EQ(lista()->quantidade(), 6);

    // A closed one frees itself; the other still talks to its device.
    QPointer<TFormTestes> primeira = abertas[0];
    primeira->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return primeira.isNull(); }, 2000));
    RespostaConfirmacao nenhuma(false);
    QTest::mouseClick(control<QPushButton>(*abertas[1], "btnLerVersao"), Qt::LeftButton);
    EXPECT_TRUE(nenhuma.perguntas.isEmpty());
    EXPECT_FALSE(control<QLineEdit>(*abertas[1], "edtVersao")->text().isEmpty());
    // Escape ends it as closing does.
    QPointer<TFormTestes> segunda = abertas[1];
    QTest::keyClick(segunda.data(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return segunda.isNull(); }, 2000));
    EXPECT_TRUE(janelasAbertas().empty());
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.texts().join(QLatin1Char('\n')).toStdString();
}

}  // namespace
}  // namespace zeda::gui
