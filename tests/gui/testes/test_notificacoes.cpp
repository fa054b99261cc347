// The "Notificações" page in the tests window against a simulated device:
// keypad, card and heartbeat notifications become rows with their texts, and
// the debug switch lists the datagrams exchanged until the window closes or
// another tests window takes the hook.

#include "BancadaTestes.h"

#include "app/GanchoDepuracao.h"
#include "protocol/TConectorVTR1.h"
#include "support/TGrade.h"
#include "ui/common/TBrevanorGrid.h"

#include <QCheckBox>
#include <QTabWidget>

namespace zeda::gui {
namespace {

class NotificacoesTestes : public BancadaTestes {
protected:
    TBrevanorGrid* grade() { return c<TBrevanorGrid>("grdNotificacoes"); }

    QStringList linha(int indice)
    {
        QStringList textos;
        for (int col = 0; col < 4; ++col) {
            const TCelula* celula = grade()->grade().cellAt(indice, col);
            textos << (celula ? QString::fromStdString(celula->text()) : QString());
        }
        return textos;
    }
};

TEST_F(NotificacoesTestes, KeypadCardAndHeartbeatBecomeRows)
{
    abrir("ORIM40");
    const std::string ip = ipDoModelo("ORIM40");
    // The device reports to the console that synchronised with it last.
    janela().Conector().Sincronizar(3, 1);
    struct Passo {
        const char* comando;  // after "notify IP "
        const char* tipo;     // nullptr: no row
        const char* detalhe;
    };
    const Passo passos[] = {
        {"heartbeat", nullptr, nullptr},  // ignored while "Ignorar heartbeat" is checked
        {"keypad 12%23 3", "Teclado", "\"12#\" (3)"},
        {"keypad %08", "Teclado", "(Anula)"},
        {"card 2 1 - 01020304", "Cartão", "(2-MiFARE) 01020304:"},
    };
    for (const Passo& p : passos) {
        const int antes = grade()->grade().rowCount();
        ASSERT_EQ(controle("notify " + ip + " " + p.comando).rfind("ok", 0), 0u) << p.comando;
        if (!p.tipo) continue;
        ASSERT_TRUE(QTest::qWaitFor([&] { return grade()->grade().rowCount() > antes; }, 5000)) << p.comando;
        const QStringList texto = linha(grade()->grade().rowCount() - 1);
        EXPECT_EQ(texto[1].toStdString(), ip);
        EXPECT_EQ(texto[2].toStdString(), p.tipo);
        EXPECT_EQ(texto[3].toStdString(), p.detalhe);
    }
    EXPECT_EQ(grade()->grade().rowCount(), 3);  // no heartbeat row
    // "Mostrar automatic." brought the page forward.
    EXPECT_EQ(janela().Paginas()->currentWidget(), janela().Pagina(PaginaTestes::Notificacoes));

    c<QCheckBox>("chkIgnorarHeartbeat")->setChecked(false);
    c<QCheckBox>("chkFormatoCartaoAntigo")->setChecked(true);
    ASSERT_EQ(controle("notify " + ip + " heartbeat sync").rfind("ok", 0), 0u);
    ASSERT_EQ(controle("notify " + ip + " card 1 1 - 01020304").rfind("ok", 0), 0u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return grade()->grade().rowCount() == 5; }, 5000));
    EXPECT_EQ(linha(3)[2], QStringLiteral("Heartbeat (sincr.)"));
    EXPECT_EQ(linha(4)[3], QStringLiteral("(1-MiFARE) 04030201:"));
}

TEST_F(NotificacoesTestes, DebugHookListsDatagramsUntilTheWindowCloses)
{
    abrir("VT-R1");
    const QString ip = QString::fromStdString(ipDoModelo("VT-R1"));
    auto* debug = c<QCheckBox>("chkDebugIP");
    debug->setChecked(true);
    EXPECT_EQ(janela().Conector().LerNumSerie(), serieDoModelo("VT-R1"));
    bool enviado = false, recebido = false;
    const bool ambos = QTest::qWaitFor(
        [&] {
            for (int i = 0; i < grade()->grade().rowCount(); ++i) {
                const QStringList texto = linha(i);
                if (texto[1] != ip) continue;
                // The clear serial request, and its answer.
                enviado = enviado || (texto[2] == QStringLiteral("<=") && texto[3] == QStringLiteral("10 00 02 00"));
                recebido = recebido ||
                           (texto[2] == QStringLiteral("=>") && texto[3].startsWith(QStringLiteral("11 00 02 00")));
            }
            return enviado && recebido;
        },
        5000);
    EXPECT_TRUE(ambos);
    EXPECT_TRUE(enviado);
    EXPECT_TRUE(recebido);

    // Switched off and on again; then another tests window takes the hook and
    // this one's switch shows it.
    debug->setChecked(false);
    EXPECT_EQ(GanchoDepuracao::Dono(), nullptr);
    debug->setChecked(true);
    EXPECT_EQ(GanchoDepuracao::Dono(), static_cast<TContextoTestes*>(&janela()));
    {
        TFormTestes outra(arquivoConfig());
        control<QCheckBox>(outra, "chkDebugIP")->setChecked(true);
        EXPECT_EQ(GanchoDepuracao::Dono(), static_cast<TContextoTestes*>(&outra));
        EXPECT_FALSE(debug->isChecked());
        debug->setChecked(true);
        outra.close();
    }
    // The other window closing left this one's hook alone; closing this one
    // removes it.
    EXPECT_EQ(GanchoDepuracao::Dono(), static_cast<TContextoTestes*>(&janela()));
    janela().close();
    EXPECT_EQ(GanchoDepuracao::Dono(), nullptr);
}

}  // namespace
}  // namespace zeda::gui
