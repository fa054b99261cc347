#pragma once

// The "Debug IP (pág.Notificações)" switch of the information page: while it
// is on, the window holds the process's debug hook and every datagram sent or
// received comes to the notification page as a row (kind 5). Switching it
// off, closing the window, or another tests window switching its own on ends
// the rows.
//
// User-interface thread only; the hook itself runs on the communicator's
// threads and only posts to the window's notifier.

#include "ui/tests/TSecaoTestes.h"

class QCheckBox;

namespace zeda {

class TSecaoDebugIP : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoDebugIP(TContextoTestes& contexto, QWidget* parent = nullptr);
    ~TSecaoDebugIP() override;

    void AoFechar() override;
    void Retraduzir() override;

private:
    void ligar(bool ligado);

    QCheckBox* m_debug = nullptr;
};

}  // namespace zeda
