/*
 * Checks that an exception thrown inside a Qt handler ends as a captured message instead of
 * leaving the event loop. One test wraps slots in guarded, the other lets QObject::event throw and
 * relies on the application object to catch it around the delivery.
 */
#include "ui/common/Mensagens.h"
#include "ui/common/TAplicacaoZEDA.h"

#include "GuiTest.h"

#include <QEvent>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <stdexcept>

namespace zeda {
namespace {

TEST(ExceptionHandler, GuardedHandlerShowsTheMessageAndTheWindowStaysUsable)
{
    gui::CapturedMessages messages;
    QPushButton button(QStringLiteral("Ler"));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, guarded([&clicks] {
        // Only the first click throws, so the second must add no message.
        if (++clicks == 1) throw std::runtime_error("Timeout (cmd 3, 1)");
    }));
    bool checkedSeen = false;
    // A button that is not checkable emits clicked(false); the negation makes that argument
    // visible as true.
    QObject::connect(&button, &QPushButton::clicked, &button,
                     guarded([&checkedSeen](bool checked) { checkedSeen = !checked; }));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));

    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Timeout (cmd 3, 1)")});
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(checkedSeen);  // arguments reach a handler that takes them
}

// An event handler that throws.
class Throwing : public QObject {
public:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User) throw std::runtime_error("Falha no evento");
        return QObject::event(e);
    }
};

TEST(ExceptionHandler, ApplicationCatchesWhatAnEventHandlerLetsThrough)
{
    // sendEvent passes through the application object, so another class there would let the
    // exception escape.
    ASSERT_NE(dynamic_cast<TAplicacaoZEDA*>(qApp), nullptr);
    gui::CapturedMessages messages;
    Throwing receiver;
    QEvent event(QEvent::User);
    EXPECT_TRUE(QCoreApplication::sendEvent(&receiver, &event));
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Falha no evento")});
}

}  // namespace
}  // namespace zeda
