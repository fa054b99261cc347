#pragma once

// "Adicionar equipamento...": registers a device that discovery cannot reach
// by broadcast, by IP address, serial number and port. The caller keeps the
// record among its manual devices and stores manualDeviceEntry(record).
//
// User-interface thread only.

#include "app/ConfiguracaoZEDA.h"
#include "protocol/InfoColetor.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace zeda {

class TFormNovoEquipamento : public QDialog {
    Q_OBJECT

public:
    explicit TFormNovoEquipamento(QWidget* parent = nullptr);

    // Valid after acceptance: the IP text, the port and the serial bytes.
    const TInfoColetorVTR1& device() const { return m_device; }

    // Shows the dialog modally; true when accepted, with the record filled.
    static bool run(TInfoColetorVTR1& record, QWidget* parent = nullptr);

private:
    void defaultPortToggled(bool on);
    void confirm();

    QLineEdit* m_ip;
    QLineEdit* m_serial;
    QLineEdit* m_port;
    QCheckBox* m_defaultPort;
    TInfoColetorVTR1 m_device;
};

// The stored entry of a device added by hand: the serial number in its
// canonical text form, queried directly at every reload.
TConfiguracaoVTR1 manualDeviceEntry(const TInfoColetorVTR1& record);

}  // namespace zeda
