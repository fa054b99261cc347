#pragma once

// Helpers of the GUI tests: controls by object name, captured message boxes
// and answers to modal dialogs.

#include "ui/common/Mensagens.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace zeda::gui {

template <class T> T* control(const QWidget& parent, const char* name)
{
    return parent.findChild<T*>(QString::fromLatin1(name));
}

// Types any text, accents included, one key event per character.
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Collects the texts of message boxes while it lives.
class CapturedMessages {
public:
    CapturedMessages()
    {
        setMessageHook([this](const QString& text) { m_texts.push_back(text); });
    }
    ~CapturedMessages() { setMessageHook({}); }
    CapturedMessages(const CapturedMessages&) = delete;
    CapturedMessages& operator=(const CapturedMessages&) = delete;

    const QStringList& texts() const { return m_texts; }
    QString last() const { return m_texts.isEmpty() ? QString() : m_texts.back(); }
    void clear() { m_texts.clear(); }

private:
    QStringList m_texts;
};

// Runs `action` on the modal dialog that the code under test opens next.
inline void onNextModal(std::function<void(QWidget& dialog)> action)
{
    QTimer::singleShot(0, qApp, [action = std::move(action)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            ADD_FAILURE() << "no modal dialog was open";
            return;
        }
        action(*modal);
    });
}

}  // namespace zeda::gui
