/*
 * Tests four small modal dialogs: confirmation, key protection, password entry and a viewer that
 * borrows a group box. Where a call blocks until its dialog closes, onNextModal is set up first
 * and its callback inspects the dialog and closes it. The other tests show or merely construct the
 * dialog and drive its controls directly, then read the result from the object, which is still
 * alive.
 */
#include "ui/main/TFormConfirmacao.h"
#include "ui/main/TFormEntrarSenha.h"
#include "ui/main/TFormMostrarGrupo.h"
#include "ui/main/TFormProtegerChave.h"

#include "GuiTest.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zeda {
namespace {

using gui::control;
using gui::onNextModal;

// ---------------------------------------------------------------- confirmation

struct Shown {
    // Plain values are copied while the dialog is open, because ask returns nothing but the
    // answer.
    QString title;
    QString focused;
    int height = 0;
    bool wholeTextShown = false;
    int textLines = 0;
};

// Asks through the real dialog, records what it showed and presses Enter.
bool askAndPressEnter(const QString& question, bool yesIsDefault, const QString& caption, Shown& shown)
{
    // The reference to shown stays valid, as ask runs the callback before it returns.
    onNextModal([&shown](QWidget& dialog) {
        shown.title = dialog.windowTitle();
        shown.focused = dialog.focusWidget() ? dialog.focusWidget()->objectName() : QString();
        shown.height = dialog.height();
        const auto* label = control<QLabel>(dialog, "lblPergunta");
        // heightForWidth gives the height the wrapped text needs at the label's present width; a
        // lower label would cut lines off.
        shown.wholeTextShown = label->height() >= label->heightForWidth(label->width());
        // Integer division counts whole lines: 50 pixels at a spacing of 16 give 3.
        shown.textLines = label->height() / label->fontMetrics().lineSpacing();
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    });
    return TFormConfirmacao::ask(question, yesIsDefault, caption);
}

TEST(Confirmacao, EnterGivesTheDefaultAnswer)
{
    Shown shown;
    // An empty caption selects the standard title checked below.
    EXPECT_FALSE(askAndPressEnter(QStringLiteral("Apagar?"), false, {}, shown));
    EXPECT_EQ(shown.focused, QStringLiteral("btnNao"));
    EXPECT_EQ(shown.title, QStringLiteral("Confirmação"));

    EXPECT_TRUE(askAndPressEnter(QStringLiteral("Apagar?"), true, QStringLiteral("Outro título"), shown));
    EXPECT_EQ(shown.focused, QStringLiteral("btnSim"));
    EXPECT_EQ(shown.title, QStringLiteral("Outro título"));
}

TEST(Confirmacao, LongQuestionMakesTheDialogTaller)
{
    // The short question gives the height that the long one is compared with.
    Shown one;
    askAndPressEnter(QStringLiteral("Uma linha?"), false, {}, one);
    Shown three;
    const QString longText = QStringLiteral("Esta pergunta é longa o bastante para ocupar várias linhas do "
                                            "diálogo de confirmação, que cresce para baixo em vez de para o "
                                            "lado, e mostra todo o texto sem cortar nada do que foi escrito.");
    EXPECT_FALSE(askAndPressEnter(longText, false, {}, three));
    EXPECT_TRUE(three.wholeTextShown);
    EXPECT_GE(three.textLines, 3);
    EXPECT_GT(three.height, one.height);
    EXPECT_EQ(three.focused, QStringLiteral("btnNao"));
}

TEST(Confirmacao, HookAnswersWithoutShowingTheDialog)
{
    QString asked;
    // Starts as the opposite of the expected value, so the final check passes only if the hook was
    // given false.
    bool askedDefault = true;
    TFormConfirmacao::setHook([&](const QString& question, bool yesIsDefault, const QString&) {
        asked = question;
        askedDefault = yesIsDefault;
        // The default answer is no, so a true result can come only from the hook.
        return true;
    });
    EXPECT_TRUE(TFormConfirmacao::ask(QStringLiteral("Resetar o equipamento?")));
    // The hook refers to local variables and would stay set for later tests, so it is removed
    // before this one ends.
    TFormConfirmacao::setHook({});
    EXPECT_EQ(asked, QStringLiteral("Resetar o equipamento?"));
    EXPECT_FALSE(askedDefault);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// ---------------------------------------------------------------- protect key

TEST(ProtegerChave, ChecksAndOutputs)
{
    struct Case {
        bool protect;
        const char* password;
        const char* confirmation;
        const char* message;  // null: accepted
        const char* focus;
    };
    // The last case types two different passwords and then chooses to unprotect, which shows that
    // neither check applies to that choice.
    const Case cases[] = {
        {true, "", "", "Informe a senha.", "edtSenha"},
        {true, "abc", "abd", "Senhas não conferem.", "edtConfirmacao"},
        {true, "sênha#1", "sênha#1", nullptr, nullptr},
        {false, "ignored", "other", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        gui::CapturedMessages messages;
        // Each case gets a new dialog, so no text, focus or result carries over.
        TFormProtegerChave dialog(true);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* password = control<QLineEdit>(dialog, "edtSenha");
        auto* confirmation = control<QLineEdit>(dialog, "edtConfirmacao");
        gui::typeText(password, QString::fromUtf8(c.password));
        gui::typeText(confirmation, QString::fromUtf8(c.confirmation));
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        // Switching after typing leaves text in the edits, which must become disabled without
        // blocking OK.
        if (!c.protect) {
            auto* radio = control<QRadioButton>(dialog, "rdbDesproteger");
            QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(8, radio->height() / 2));  // on the indicator
        }
        EXPECT_EQ(password->isEnabled(), c.protect);
        EXPECT_EQ(confirmation->isEnabled(), c.protect);

        QTest::mouseClick(control<QPushButton>(dialog, "btnOK"), Qt::LeftButton);
        if (c.message) {
            EXPECT_EQ(messages.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_TRUE(dialog.isVisible());
            // Focus goes to the field to correct: the password when it is empty, the confirmation
            // when the two differ.
            EXPECT_EQ(dialog.focusWidget()->objectName(), QString::fromLatin1(c.focus));
        } else {
            EXPECT_TRUE(messages.texts().isEmpty());
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.unprotect(), !c.protect);
            if (c.protect) {
                EXPECT_EQ(dialog.password(), c.password);  // UTF-8, as typed
            }
        }
    }
}

TEST(ProtegerChave, OpensOnTheRequestedChoice)
{
    // Never shown: checked and enabled states can be read without a visible window.
    TFormProtegerChave unprotect(false);
    EXPECT_TRUE(control<QRadioButton>(unprotect, "rdbDesproteger")->isChecked());
    EXPECT_FALSE(control<QLineEdit>(unprotect, "edtSenha")->isEnabled());
    control<QRadioButton>(unprotect, "rdbProteger")->click();
    EXPECT_TRUE(control<QLineEdit>(unprotect, "edtSenha")->isEnabled());
    EXPECT_TRUE(control<QLineEdit>(unprotect, "edtConfirmacao")->isEnabled());
}

// ---------------------------------------------------------------- password entry

TEST(EntrarSenha, OkOnlyWithAPassword)
{
    TFormEntrarSenha dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* edit = control<QLineEdit>(dialog, "edtSenha");
    auto* ok = control<QPushButton>(dialog, "btnOK");
    EXPECT_FALSE(ok->isEnabled());
    QTest::keyClick(edit, Qt::Key_Return);  // the disabled default button does nothing
    EXPECT_TRUE(dialog.isVisible());

    gui::typeText(edit, QStringLiteral("ç"));
    EXPECT_TRUE(ok->isEnabled());
    // One Backspace empties the edit, since "ç" is a single character there although it takes two
    // bytes in UTF-8.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_FALSE(ok->isEnabled());

    QTest::keyClicks(edit, QStringLiteral("chave"));
    // With text present the default button is enabled, so the same key that did nothing before now
    // accepts.
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.password(), "chave");
}

// ---------------------------------------------------------------- group viewer

TEST(MostrarGrupo, LendsTheGroupAndGivesItBack)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // The labels on both sides put the group at index 1, so a group put back at the end of the
    // layout would be noticed.
    layout->addWidget(new QLabel(QStringLiteral("antes"), &window));
    auto* group = new QGroupBox(QStringLiteral("Sensores"), &window);
    auto* button = new QPushButton(QStringLiteral("Ler"), group);
    (new QVBoxLayout(group))->addWidget(button);
    layout->addWidget(group);
    layout->addWidget(new QLabel(QStringLiteral("depois"), &window));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, &window, [&clicks] { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Taken once the window is exposed, when the layout has already placed the group.
    const QRect geometry = group->geometry();
    const int place = layout->indexOf(group);

    onNextModal([&](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sensores"));
        // The dialog shows the group itself and not a copy, so the button keeps its connection to
        // the click counter.
        EXPECT_EQ(group->window(), &dialog);
        // The title appears in the window caption instead, so it has to be restored afterwards.
        EXPECT_TRUE(group->title().isEmpty());
        EXPECT_EQ(group->pos(), QPoint(0, 0));
        QTest::mouseClick(button, Qt::LeftButton);  // works inside the dialog
        // Closing is required here, or showGroup would never return.
        QTest::mouseClick(control<QPushButton>(dialog, "btnFechar"), Qt::LeftButton);
    });
    TFormMostrarGrupo::showGroup(group);

    EXPECT_EQ(group->parentWidget(), &window);
    EXPECT_EQ(group->title(), QStringLiteral("Sensores"));
    EXPECT_EQ(layout->indexOf(group), place);
    EXPECT_TRUE(group->isVisible());
    // Lets the event loop run pending layout work before positions are compared.
    QTest::qWait(0);
    EXPECT_EQ(group->geometry(), geometry);
    QTest::mouseClick(button, Qt::LeftButton);
    // One click inside the dialog and one after the return, so the connection survived both moves.
    EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace zeda
