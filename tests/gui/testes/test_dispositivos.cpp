// The devices page and the turnstile report against a simulated device:
// sensors followed by polling, the output frames and their pulses, switching
// everything off, the report's counters and resets, and the timed direction
// buttons of the turnstile.

#include "BancadaTestes.h"

#include "ui/tests/AspectoRotulo.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

#include <string>

namespace zeda::gui {
namespace {

// Each test works the devices page of a VT-R3 and compares what the window shows with the outputs
// the simulator records. The two may rightly differ: a pulse that has run out clears its box while
// the record still holds the last command. Time passes through the window's own timers, so the
// tests wait for a tick with `proximoDisparo`, which runs the event loop, and check afterwards.
// The `outputs` records are matched as text, for example " d4=1,30,0,1" for output 4 switched on
// with time 30.
class Dispositivos : public BancadaTestes {
protected:
    void SetUp() override
    {
        abrir("VT-R3");
        m_ip = ipDoModelo("VT-R3");
    }

    std::string saidas() { return controle("show " + m_ip + " outputs"); }

    QWidget* frame(int dispositivo)
    {
        // The number goes in without padding, so output 4 is `frmLigaDesliga4`. The sensor labels
        // below use two digits instead.
        const std::string nome = "frmLigaDesliga" + std::to_string(dispositivo);
        return control<QWidget>(janela(), nome.c_str());
    }
    // The search starts at the frame because each frame names its box `chkTitulo`; from the window
    // the name alone would not tell them apart.
    QCheckBox* titulo(int dispositivo) { return control<QCheckBox>(*frame(dispositivo), "chkTitulo"); }

    // Waits for the next tick of a timer; the page's own handler has run by then.
    static bool proximoDisparo(QTimer* timer, int limiteMs = 3000)
    {
        // Qt calls directly connected slots in the order they were connected. The page connected
        // first, so its work is done when the spy records the tick. The wait gives false when the
        // timer stays silent for the whole limit.
        QSignalSpy disparos(timer, &QTimer::timeout);
        return disparos.wait(limiteMs);
    }

    std::string m_ip;
};

TEST_F(Dispositivos, ASensorChangeTurnsItsLabelOnAtTheNextPoll)
{
    auto* continuo = c<QCheckBox>("chkAtualizarSensoresContinuamente");
    auto* agressivo = c<QCheckBox>("chkAgressivo");
    auto* timer = c<QTimer>("tmrAtualizarSensores");
    QLabel* sensor4 = c<QLabel>("lblSensor04");
    // Neutral is a third state, neither on nor off, and it lasts until the first read. The first
    // tick below must turn it into a plain off.
    EXPECT_TRUE(RotuloNeutro(sensor4));
    EXPECT_EQ(sensor4->toolTip(), QStringLiteral("Sensor 4"));
    EXPECT_EQ(c<QLabel>("lblSensor09")->toolTip(), QStringLiteral("Sensor 9 (catraca saída)"));
    EXPECT_FALSE(agressivo->isEnabled());

    continuo->click();
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_TRUE(agressivo->isEnabled());
    ASSERT_TRUE(proximoDisparo(timer));
    EXPECT_FALSE(RotuloLigado(sensor4));
    EXPECT_FALSE(RotuloNeutro(sensor4));
    EXPECT_EQ(c<QLabel>("lblErroLeitura")->text(), QString());

    // Two sensors far apart, so that the loop below also catches a label shifted or mixed up with
    // another.
    ASSERT_EQ(controle("sensor " + m_ip + " 4,20 on"), "ok 1");
    ASSERT_TRUE(proximoDisparo(timer));
    // Sensors 0 to 9 need the extra zero: 4 gives `lblSensor04`, 20 gives `lblSensor20`. The other
    // 22 labels must be off.
    for (int n = 0; n < 24; ++n) {
        const std::string nome = (n < 10 ? "lblSensor0" : "lblSensor") + std::to_string(n);
        EXPECT_EQ(RotuloLigado(c<QLabel>(nome.c_str())), n == 4 || n == 20) << nome;
    }

    agressivo->click();
    EXPECT_EQ(timer->interval(), 50);
    continuo->click();
    EXPECT_FALSE(timer->isActive());
    EXPECT_FALSE(agressivo->isEnabled());
    // Stopping disables the fast option but keeps its tick, so the user's choice is still there
    // for the next start.
    EXPECT_TRUE(agressivo->isChecked());
}

TEST_F(Dispositivos, OnlyAFullReadSetsTheFramesFromTheDevicesOutputs)
{
    // The launcher drives output 3 on for good and leaves the frames alone.
    c<QLineEdit>("edtTempo1")->setText(QStringLiteral("0"));
    c<QLineEdit>("edtTempo2")->setText(QStringLiteral("0"));
    c<QLineEdit>("edtDispositivo")->setText(QStringLiteral("3"));
    c<QPushButton>("btnTremGenerico")->click();
    c<QCheckBox>("chkAtualizarSensoresContinuamente")->click();
    ASSERT_TRUE(proximoDisparo(c<QTimer>("tmrAtualizarSensores")));
    // The poll has already lit sensor 2 from this output, yet the frame's box must stay clear:
    // polling updates sensors, not frames.
    EXPECT_FALSE(titulo(3)->isChecked());
    // Output 3 is wired back to input 2 on the bench.
    EXPECT_TRUE(RotuloLigado(c<QLabel>("lblSensor02")));

    c<QPushButton>("btnLerSensores")->click();
    EXPECT_TRUE(titulo(3)->isChecked());
    EXPECT_FALSE(titulo(4)->isChecked());
    // Shown, not commanded: the device still holds what the launcher asked.
    EXPECT_NE(saidas().find(" d3=1,0,0,1"), std::string::npos) << saidas();
}

TEST_F(Dispositivos, AFramePulseSwitchesTheBoxOffAfterItsTimeWithoutACommand)
{
    QWidget* buzzer = frame(4);
    ASSERT_NE(buzzer, nullptr);
    EXPECT_EQ(titulo(4)->text(), QStringLiteral("04 - Buzzer"));
    EXPECT_EQ(control<QLineEdit>(*buzzer, "edtTempo")->text(), QStringLiteral("30"));
    auto* timer = control<QTimer>(*buzzer, "tmrTempo");

    titulo(4)->click();
    EXPECT_TRUE(titulo(4)->isChecked());
    EXPECT_NE(saidas().find(" d4=1,30,0,1"), std::string::npos) << saidas();
    EXPECT_TRUE(timer->isActive());
    // The field counts in hundredths of a second: 30 becomes 300 ms. The timer follows the pulse
    // in the window while the device times its own.
    EXPECT_EQ(timer->interval(), 300);
    ASSERT_TRUE(proximoDisparo(timer));
    EXPECT_FALSE(titulo(4)->isChecked());
    EXPECT_FALSE(timer->isActive());
    // An off command would have changed this record to zeros. Finding it as before shows that the
    // box was cleared in the window alone.
    EXPECT_NE(saidas().find(" d4=1,30,0,1"), std::string::npos) << saidas();

    // Without "tempo:" the output stays on until the user switches it off.
    QWidget* rele = frame(6);
    control<QCheckBox>(*rele, "chkTempo")->click();
    EXPECT_FALSE(control<QLineEdit>(*rele, "edtTempo")->isEnabled());
    titulo(6)->click();
    // With the time switched off, 0 is sent in place of the field's value, and no timer is started
    // that would clear the box.
    EXPECT_NE(saidas().find(" d6=1,0,0,1"), std::string::npos) << saidas();
    EXPECT_FALSE(control<QTimer>(*rele, "tmrTempo")->isActive());
    titulo(6)->click();
    EXPECT_NE(saidas().find(" d6=0,0,0,0"), std::string::npos) << saidas();

    // A time that is no number sends nothing and leaves the box unchecked.
    control<QLineEdit>(*frame(2), "edtTempo")->setText(QStringLiteral("1x"));
    titulo(2)->click();
    EXPECT_FALSE(titulo(2)->isChecked());
    // No record for output 2 at all means it was not commanded during this test.
    EXPECT_EQ(saidas().find(" d2="), std::string::npos) << saidas();
    EXPECT_EQ(m_mensagens.last(), QStringLiteral("\"1x\" não é um número inteiro válido."));
}

TEST_F(Dispositivos, SwitchAllOffAndThePulseTrainLauncher)
{
    // Two outputs are switched on first, so that switching everything off has something to undo.
    titulo(1)->click();
    titulo(7)->click();
    c<QLineEdit>("edtTempo1")->setText(QStringLiteral("20"));
    c<QLineEdit>("edtTempo2")->setText(QStringLiteral("30"));
    c<QLineEdit>("edtCiclos")->setText(QStringLiteral("4"));
    c<QPushButton>("btnTrem12")->click();
    // The record reads starting state, first time, second time, cycles: 1, then 20, 30 and 4 from
    // the fields.
    EXPECT_NE(saidas().find(" d12=1,20,30,4"), std::string::npos) << saidas();
    // This click clears the box, so the next train starts with 0 where output 12 started with 1.
    c<QCheckBox>("chkIniciaLigado")->click();
    c<QLineEdit>("edtDispositivo")->setText(QStringLiteral("15"));
    c<QPushButton>("btnTremGenerico")->click();
    EXPECT_NE(saidas().find(" d15=0,20,30,4"), std::string::npos) << saidas();

    c<QPushButton>("btnDesligarTodos")->click();
    const std::string depois = saidas();
    // Outputs 1 to 8 must each show zeros, including the six that were not switched on here, so
    // the button commands the whole row.
    for (int d = 1; d <= 8; ++d) {
        EXPECT_NE(depois.find(" d" + std::to_string(d) + "=0,0,0,0"), std::string::npos) << d << " " << depois;
        EXPECT_FALSE(titulo(d)->isChecked()) << d;
    }
    // Output 12 has no frame in that row, so its train is left running.
    EXPECT_NE(depois.find(" d12=1,20,30,4"), std::string::npos) << depois;
}

TEST_F(Dispositivos, TheTurnstileCountersResetAsAsked)
{
    ASSERT_EQ(controle("turnstile " + m_ip + " pass1 3"), "ok 1");
    ASSERT_EQ(controle("turnstile " + m_ip + " pass2 2"), "ok 1");
    ASSERT_EQ(controle("turnstile " + m_ip + " unauth1 1"), "ok 1");
    // Two resets are asked for, first-direction passages and status. Second-direction passages and
    // unauthorised ones are not, and must survive both reads.
    c<QCheckBox>("chkZerarPassagens1")->click();
    c<QCheckBox>("chkZerarStatus")->click();

    c<QPushButton>("btnLerRelatorio")->click();
    EXPECT_EQ(c<QLineEdit>("edtPassagens1")->text(), QStringLiteral("3"));
    EXPECT_EQ(c<QLineEdit>("edtPassagens2")->text(), QStringLiteral("2"));
    EXPECT_EQ(c<QLineEdit>("edtNaoAutorizadas1")->text(), QStringLiteral("1"));
    EXPECT_EQ(c<QGroupBox>("grbStatusCatraca")->title(), QStringLiteral("Status catraca = $002C"));
    // $002C is 4 + 8 + 32, that is bits 2, 3 and 5, so exactly those three labels are lit.
    for (int n = 0; n <= 8; ++n) {
        const std::string nome = "lblStatusCatraca0" + std::to_string(n);
        EXPECT_EQ(RotuloLigado(c<QLabel>(nome.c_str())), n == 2 || n == 3 || n == 5) << nome;
    }
    EXPECT_EQ(c<QLabel>("lblInterpretacaoSensores")->text(), QStringLiteral("(repouso)"));

    // The boxes stay checked: the next read shows what the first one reset.
    c<QPushButton>("btnLerRelatorio")->click();
    EXPECT_EQ(c<QLineEdit>("edtPassagens1")->text(), QStringLiteral("0"));
    EXPECT_EQ(c<QLineEdit>("edtPassagens2")->text(), QStringLiteral("2"));
    EXPECT_EQ(c<QLineEdit>("edtNaoAutorizadas1")->text(), QStringLiteral("1"));
    EXPECT_EQ(c<QGroupBox>("grbStatusCatraca")->title(), QStringLiteral("Status catraca = $0000"));
    EXPECT_TRUE(c<QCheckBox>("chkZerarPassagens1")->isChecked());
}

TEST_F(Dispositivos, ADirectionButtonReleasesTheTurnstileUntilSomeoneGoesThrough)
{
    ASSERT_EQ(controle("turnstile " + m_ip + " auto on"), "ok 1");
    // Same unit as in the frames: 500 gives the 5000 ms expected of the release timer below.
    c<QLineEdit>("edtTempoAcionarCatraca")->setText(QStringLiteral("500"));
    auto* sentido2 = c<QPushButton>("btnSentido2");
    auto* limpar = c<QTimer>("tmrLimparCatraca");

    sentido2->click();
    EXPECT_TRUE(sentido2->isChecked());
    EXPECT_NE(saidas().find(" d6=1,500,0,1"), std::string::npos) << saidas();
    EXPECT_EQ(limpar->interval(), 5000);
    EXPECT_TRUE(limpar->isActive());

    // The simulated person takes 0.8 s to go round; the continuous report
    // then shows the passage, and the button comes up as the arm locks.
    c<QCheckBox>("chkAtualizarCatraca")->click();
    auto* relatorio = c<QTimer>("tmrAtualizarCatraca");
    // The number of reports needed depends on timing, so the loop leaves as soon as the passage
    // shows and gives up after six ticks.
    for (int i = 0; i < 6 && c<QLineEdit>("edtPassagens2")->text() != QStringLiteral("1"); ++i)
        ASSERT_TRUE(proximoDisparo(relatorio));
    EXPECT_EQ(c<QLineEdit>("edtPassagens2")->text(), QStringLiteral("1"));
    EXPECT_FALSE(sentido2->isChecked());

    // "Ambos" drives both directions and presses both buttons; the timer
    // releases them all without a command.
    c<QCheckBox>("chkAtualizarCatraca")->click();
    ASSERT_EQ(controle("turnstile " + m_ip + " auto off"), "ok 1");
    // 20 gives 200 ms, well inside the wait for the tick below.
    c<QLineEdit>("edtTempoAcionarCatraca")->setText(QStringLiteral("20"));
    c<QPushButton>("btnAmbos")->click();
    EXPECT_TRUE(c<QPushButton>("btnSentido1")->isChecked());
    EXPECT_TRUE(sentido2->isChecked());
    EXPECT_NE(saidas().find(" d5=1,20,0,1 d6=1,20,0,1"), std::string::npos) << saidas();
    ASSERT_TRUE(proximoDisparo(limpar));
    EXPECT_FALSE(c<QPushButton>("btnSentido1")->isChecked());
    EXPECT_FALSE(sentido2->isChecked());
    EXPECT_FALSE(c<QPushButton>("btnAmbos")->isChecked());
}

TEST_F(Dispositivos, TheTurnstileButtonLendsTheReportGroupToADialog)
{
    auto* grupo = c<QGroupBox>("grbRelatorioCatraca");
    ASSERT_NE(grupo, nullptr);
    // Remembered before the click, because the dialog becomes an ancestor of the group while it is
    // open.
    QWidget* pagina = grupo->parentWidget();
    bool vistoNoDialogo = false;
    // Capturing by reference works here because the dialog runs inside the click below, while
    // these locals still exist.
    onNextModal([&](QWidget& dialogo) {
        vistoNoDialogo = dialogo.isAncestorOf(grupo) && dialogo.windowTitle() == QStringLiteral("Relatório catraca");
        EXPECT_GE(grupo->width(), grupo->sizeHint().width());
        control<QPushButton>(dialogo, "btnFechar")->click();
    });
    c<QPushButton>("btnCatraca")->click();
    // Stays false if no dialog opened, so a lambda that did not run cannot pass unnoticed.
    EXPECT_TRUE(vistoNoDialogo);
    // The group must return to the very same page with its title restored, or the page would lose
    // it once the dialog is gone.
    EXPECT_EQ(grupo->parentWidget(), pagina);
    EXPECT_EQ(grupo->title(), QStringLiteral("Relatório catraca"));
}

TEST_F(Dispositivos, SwitchingCommunicationOffStopsTheContinuousReads)
{
    c<QCheckBox>("chkAtualizarSensoresContinuamente")->click();
    c<QCheckBox>("chkAtualizarCatraca")->click();
    ASSERT_TRUE(c<QTimer>("tmrAtualizarCatraca")->isActive());
    c<QCheckBox>("chkAtivarComunicacao")->click();
    // Both the boxes and the timers are checked: a cleared box over a running timer would go on
    // reading the device.
    EXPECT_FALSE(c<QCheckBox>("chkAtualizarSensoresContinuamente")->isChecked());
    EXPECT_FALSE(c<QCheckBox>("chkAtualizarCatraca")->isChecked());
    EXPECT_FALSE(c<QTimer>("tmrAtualizarSensores")->isActive());
    EXPECT_FALSE(c<QTimer>("tmrAtualizarCatraca")->isActive());
}

}  // namespace
}  // namespace zeda::gui
