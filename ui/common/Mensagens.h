#pragma once

// Message boxes of the windows and the application's last stop for
// exceptions. A process-wide hook lets GUI tests read a message instead of
// answering a modal box.
//
// User-interface thread only.

#include "support/Format.h"

#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <initializer_list>
#include <utility>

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

// Wraps a window handler for connect(): an exception it throws ends in
// showException instead of crossing the toolkit's event loop, which Qt does
// not support. The wrapper takes the signal's arguments the handler accepts.
template <class F> auto guarded(F handler)
{
    return [handler = std::move(handler)](auto&&... args) requires std::invocable<F&, decltype(args)...>
    {
        try {
            handler(std::forward<decltype(args)>(args)...);
        } catch (...) {
            showException(std::current_exception());
        }
    };
}

// The system's message format (Format) over a translated pattern.
QString formatMessage(const QString& pattern, std::initializer_list<FormatArg> args);

}  // namespace zeda
