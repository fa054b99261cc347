// The tests window's key box and maintenance actions against the simulated
// fleet: protecting and unprotecting a device, entering the password of a
// device protected elsewhere, the messages of a refused password and of a
// refused change, replacing a table and restarting.

#include "BancadaTestes.h"

#include "app/RegistroDriver.h"
#include "ui/main/TFormConfirmacao.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

namespace zeda::gui {
namespace {

// Tests of the key box, which compare three places after each action: the password the program
// holds, the key the simulated device reports, and the text and buttons in the window.
class CaixaChave : public BancadaTestes {
protected:
    // The password belongs to neither the window nor this fixture and outlives both, so it is
    // emptied before and after each test. Otherwise "abc" left by one test would change the state
    // the next one starts from.
    CaixaChave() { DefinirSenhaEquipamento(""); }
    ~CaixaChave() override { DefinirSenhaEquipamento(""); }

    // Looks the label up on each call, because a test may call abrir twice and a kept pointer
    // would belong to the earlier window.
    QString situacao() { return c<QLabel>("lblSituacaoCripto")->text(); }

    // Answers the protect dialog the key box opens next.
    void responderProteger(const QString& senha, const QString& confirmacao, bool desproteger = false)
    {
        // Must be called before the click that opens the dialog. The lambda runs after this method
        // has returned, so it captures copies; references to the callers' temporary strings would
        // dangle.
        onNextModal([=](QWidget& dialogo) {
            // For unprotecting, the texts are ignored and the option is only checked, not chosen:
            // the dialog has to open with it already selected.
            if (desproteger) {
                EXPECT_TRUE(control<QRadioButton>(dialogo, "rdbDesproteger")->isChecked());
            } else {
                control<QLineEdit>(dialogo, "edtSenha")->setText(senha);
                control<QLineEdit>(dialogo, "edtConfirmacao")->setText(confirmacao);
            }
            control<QPushButton>(dialogo, "btnOK")->click();
            // A refused confirmation leaves the dialog open.
            if (dialogo.isVisible()) control<QPushButton>(dialogo, "btnCancelar")->click();
        });
    }
};

// Answers every confirmation with `resposta`.
class Resposta {
public:
    explicit Resposta(bool resposta)
    {
        // The hook is static and shared, so only one Resposta may be alive at a time: the
        // destructor of an inner one would also remove the outer one's answer.
        TFormConfirmacao::setHook([resposta](const QString&, bool, const QString&) { return resposta; });
    }
    ~Resposta() { TFormConfirmacao::setHook({}); }
    Resposta(const Resposta&) = delete;
    Resposta& operator=(const Resposta&) = delete;
};

TEST_F(CaixaChave, ProtectAndUnprotectAFactoryDevice)
{
    abrir("VT-R1");
    EXPECT_EQ(situacao(), QStringLiteral("Desprotegido"));
    auto* proteger = c<QPushButton>("btnProteger");
    EXPECT_EQ(proteger->text(), QStringLiteral("Proteger..."));
    EXPECT_TRUE(c<QPushButton>("btnEntrarSenha")->isHidden());

    // A confirmation that differs is the dialog's own message; nothing changes.
    responderProteger(QStringLiteral("abc"), QStringLiteral("abd"));
    proteger->click();
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("Senhas não conferem."));
    EXPECT_TRUE(contem(controle("show 10.250.1.2 key"), "key=default"));
    EXPECT_EQ(situacao(), QStringLiteral("Desprotegido"));

    // A password the devices cannot take is refused before anything is sent.
    m_mensagens.clear();
    // Both fields hold the same text, so the refusal comes from the character itself and not from
    // the comparison of the two.
    responderProteger(QStringLiteral("字"), QStringLiteral("字"));
    proteger->click();
    EXPECT_TRUE(m_mensagens.last().contains(QStringLiteral("\"字\""))) << m_mensagens.last().toStdString();
    EXPECT_TRUE(contem(controle("show 10.250.1.2 key"), "key=default"));
    EXPECT_EQ(SenhaEquipamento(), "");

    // Emptied so that the check for no messages below covers this step alone.
    m_mensagens.clear();
    responderProteger(QStringLiteral("abc"), QStringLiteral("abc"));
    proteger->click();
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    EXPECT_EQ(SenhaEquipamento(), "abc");
    EXPECT_TRUE(contem(controle("show 10.250.1.2 key"), "key=own"));
    EXPECT_EQ(situacao(), QStringLiteral("PROTEGIDO"));
    EXPECT_EQ(proteger->text(), QStringLiteral("Desproteger..."));
    EXPECT_TRUE(proteger->isEnabled());

    // The password outlives the window: another one sees the device protected.
    c<QCheckBox>("chkAtivarComunicacao")->click();
    // The fleet is already running and is not started again, so the device still has the key set
    // above.
    abrir("VT-R1");
    EXPECT_EQ(situacao(), QStringLiteral("PROTEGIDO"));

    responderProteger({}, {}, true);
    c<QPushButton>("btnProteger")->click();
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    EXPECT_TRUE(contem(controle("show 10.250.1.2 key"), "key=default"));
    EXPECT_EQ(situacao(), QStringLiteral("Desprotegido"));
}

TEST_F(CaixaChave, ADeviceProtectedElsewhereTakesItsPassword)
{
    std::vector<std::string> linhas = frota();
    for (std::string& l : linhas)
        if (contem(l, "model=VT-R1")) l += " password=outra";
    // Has to come before abrir, which would otherwise start the default fleet, without the
    // password added here.
    iniciarFrota(linhas);
    // The program holds "abc" while the device has "outra", which gives the "chave diferente"
    // state.
    DefinirSenhaEquipamento("abc");
    abrir("VT-R1");
    EXPECT_EQ(situacao(), QStringLiteral("PROTEGIDO\n(chave diferente)"));
    EXPECT_FALSE(c<QPushButton>("btnProteger")->isEnabled());
    EXPECT_EQ(c<QPushButton>("btnProteger")->text(), QStringLiteral("Desproteger..."));
    auto* entrar = c<QPushButton>("btnEntrarSenha");
    ASSERT_FALSE(entrar->isHidden());

    onNextModal([](QWidget& dialogo) {
        control<QLineEdit>(dialogo, "edtSenha")->setText(QStringLiteral("outra"));
        control<QPushButton>(dialogo, "btnOK")->click();
    });
    entrar->click();
    EXPECT_EQ(SenhaEquipamento(), "outra");
    EXPECT_EQ(situacao(), QStringLiteral("PROTEGIDO"));
    EXPECT_TRUE(entrar->isHidden());
    EXPECT_TRUE(c<QPushButton>("btnProteger")->isEnabled());
}

TEST_F(CaixaChave, ARefusedChangeKeepsTheBoxAndThePassword)
{
    abrir("VT-R1");
    // Set up before the dialog is answered: the two passwords match, so the failure comes from the
    // device's refusal and not from the dialog.
    controle("refuse 10.250.1.2 23 5");
    responderProteger(QStringLiteral("abc"), QStringLiteral("abc"));
    c<QPushButton>("btnProteger")->click();
    EXPECT_TRUE(m_mensagens.last().startsWith(QStringLiteral("Erro ao tentar alterar chave: NÃO foi trocada: ")))
        << m_mensagens.last().toStdString();
    EXPECT_EQ(SenhaEquipamento(), "");
    EXPECT_EQ(situacao(), QStringLiteral("Desprotegido"));
    EXPECT_TRUE(contem(controle("show 10.250.1.2 key"), "key=default"));
}

TEST_F(CaixaChave, TheThirdModelCannotBeProtected)
{
    abrir("VT-R3");
    EXPECT_EQ(situacao(), QStringLiteral("N/A\r\n(versão não suporta)"));
    EXPECT_FALSE(c<QPushButton>("btnProteger")->isEnabled());
}

TEST_F(CaixaChave, TablesAreReplacedAndARestartAnsweredNoSendsNothing)
{
    abrir("Helion");
    auto* reiniciar = c<QPushButton>("btnReiniciarEquipamento");
    ASSERT_FALSE(reiniciar->isHidden());
    // Equal counts before and after show that nothing was sent, provided nothing else sends to
    // this device between the two reads.
    const std::string recebidos = campoDoSimulador("10.250.1.6", "received");
    {
        const Resposta nao(false);
        reiniciar->click();
    }
    EXPECT_EQ(campoDoSimulador("10.250.1.6", "received"), recebidos);
    // A restart puts every configuration back to its permanent value.
    controle("set 10.250.1.6 cfg3=0x0005/0x0008");
    {
        const Resposta sim(true);
        reiniciar->click();
    }
    // The restart takes effect some time after the click, hence the wait. Configuration 3 goes
    // from 0x0005/0x0008 to 0x0008/0x0008; the leading blank keeps a number such as 13 from
    // matching.
    EXPECT_TRUE(QTest::qWaitFor([&] { return contem(controle("show 10.250.1.6 configs"), " 3=0x0008/0x0008"); }));

    const QString arquivo = m_pasta.filePath(QStringLiteral("t.bin"));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the third byte is zero: without it the array would end after two
    // bytes and the table would not read 010200FF.
    f.write(QByteArray("\x01\x02\x00\xFF", 4));
    f.close();
    c<QLineEdit>("edtAlterarTabelaNumero")->setText(QStringLiteral("3"));
    c<QLineEdit>("edtAlterarTabelaArquivo")->setText(arquivo);
    c<QPushButton>("btnAlterarTabelaEnviar")->click();
    EXPECT_TRUE(m_mensagens.texts().isEmpty()) << m_mensagens.last().toStdString();
    EXPECT_TRUE(contem(controle("show 10.250.1.6 tables"), "count=1 3=010200FF")) << controle("show 10.250.1.6 tables");

    // A file that cannot be read sends nothing.
    c<QLineEdit>("edtAlterarTabelaArquivo")->setText(m_pasta.filePath(QStringLiteral("nenhum.bin")));
    c<QPushButton>("btnAlterarTabelaEnviar")->click();
    EXPECT_TRUE(m_mensagens.last().startsWith(QStringLiteral("Não foi possível ler o arquivo")))
        << m_mensagens.last().toStdString();
    // Still the one table sent before. The blank after the 1 keeps a count such as 10 from
    // matching.
    EXPECT_TRUE(contem(controle("show 10.250.1.6 tables"), "count=1 "));

    // Not before firmware 1.00.37h0.
    c<QCheckBox>("chkAtivarComunicacao")->click();
    m_mensagens.clear();
    abrir("TIRSO");
    EXPECT_TRUE(c<QPushButton>("btnReiniciarEquipamento")->isHidden());
}

}  // namespace
}  // namespace zeda::gui
