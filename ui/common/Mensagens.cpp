/*
 * Sends a message to the one stored hook or, while that is empty, to a modal box. Exceptions are
 * turned into text and take the same route, so a hook receives them too.
 */
#include "ui/common/Mensagens.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <string>

namespace zeda {
namespace {

MessageHook& messageHook()
{
    static MessageHook hook;
    return hook;
}

}  // namespace

void showMessage(QWidget* parent, const QString& text)
{
    if (const MessageHook& hook = messageHook()) {
        hook(text);
        return;
    }
    QMessageBox::information(parent, QGuiApplication::applicationDisplayName(), text);
}

void setMessageHook(MessageHook hook)
{
    messageHook() = std::move(hook);
}

void showException(const std::exception_ptr& error)
{
    // rethrow_exception must not be given a null pointer, so no error means no message.
    if (!error) return;
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QCoreApplication::translate("zeda::Mensagens", "Erro desconhecido.");
    }
    showMessage(nullptr, text);
}

QString formatMessage(const QString& pattern, std::initializer_list<FormatArg> args)
{
    return QString::fromStdString(Format(pattern.toStdString(), args));
}

}  // namespace zeda
