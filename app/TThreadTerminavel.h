#pragma once

// The one question a driver routine asks the worker it runs for: should I
// stop? Routines ask it between attempts, so an abort ends them at the next
// check instead of after every retry has run out.
//
// DeveParar may be called from any thread; implementations must make it so.

namespace zeda {

class TThreadTerminavel {
public:
    virtual ~TThreadTerminavel() = default;

    // True once the worker has been asked to end (aborted or terminated).
    virtual bool DeveParar() const = 0;

protected:
    TThreadTerminavel() = default;
    TThreadTerminavel(const TThreadTerminavel&) = default;
    TThreadTerminavel& operator=(const TThreadTerminavel&) = default;
};

// Routines called without a worker (a null pointer) never stop early.
inline bool DeveParar(const TThreadTerminavel* trabalhador)
{
    return trabalhador != nullptr && trabalhador->DeveParar();
}

}  // namespace zeda
