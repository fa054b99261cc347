#pragma once

// Message boxes of the windows and the application's last stop for
// exceptions. A process-wide hook lets GUI tests read a message instead of
// answering a modal box.
//
// User-interface thread only.

#include "support/Format.h"

#include <QString>

#include <exception>
#include <functional>
#include <initializer_list>

class QWidget;

namespace zeda {

using MessageHook = std::function<void(const QString& text)>;

// Shows the text in a modal message box titled with the application's name,
// or hands it to the hook when one is set.
void showMessage(QWidget* parent, const QString& text);
// An empty hook brings the message box back.
void setMessageHook(MessageHook hook);

// Shows the message of an exception that reached a window handler; the
// window stays usable. Messages are taken as UTF-8.
void showException(const std::exception_ptr& error);

// The system's message format (Format) over a translated pattern.
QString formatMessage(const QString& pattern, std::initializer_list<FormatArg> args);

}  // namespace zeda
