#pragma once

// "Opções de busca...": the networks and UDP ports that discovery searches
// besides the local networks. Fills itself from the general settings and,
// when accepted, writes them back into the same object; the caller saves
// them and reloads the list.
//
// User-interface thread only.

#include "app/ConfiguracaoZEDA.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace zeda {

class TBrevanorGrid;

class TFormConfiguracoesBusca : public QDialog {
    Q_OBJECT

public:
    // Resolves a host name without blocking the caller: `done` gets the
    // first IPv4 address as text, or an empty text when the name has none,
    // on context's thread, and never after context is gone.
    using Resolver =
        std::function<void(const QString& name, QObject* context, std::function<void(const QString& ipv4)> done)>;

    explicit TFormConfiguracoesBusca(const TConfiguracaoGeralZEDA& config, QWidget* parent = nullptr);

    // The system's name resolution unless replaced.
    void setResolver(Resolver resolver) { m_resolver = std::move(resolver); }
    static Resolver systemResolver();

    // Writes the ports and networks shown into the settings (the networks
    // are replaced by the grid's rows, in order).
    void store(TConfiguracaoGeralZEDA& config) const;

    // Shows the dialog modally; when accepted, writes into config and
    // returns true.
    static bool run(TConfiguracaoGeralZEDA& config, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void updateAdd();
    void updateRemove();
    void updateResolve();
    void addNetwork();
    void removeNetwork();
    void resolveName();
    void nameResolved(const QString& name, const QString& ipv4);
    void confirm();
    void fitGridColumns();

    QLineEdit* m_address;
    QLineEdit* m_mask;
    QPushButton* m_add;
    TBrevanorGrid* m_networks;
    QPushButton* m_remove;
    QLineEdit* m_dnsName;
    QPushButton* m_resolve;
    QLineEdit* m_ports;
    Resolver m_resolver;
    bool m_resolving = false;
};

}  // namespace zeda
