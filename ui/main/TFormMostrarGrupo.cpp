#include "ui/main/TFormMostrarGrupo.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zeda {
namespace {

// Takes the group out of its window and puts everything back on
// destruction: parent, caption, geometry, visibility and its place in the
// parent's layout (kept by a placeholder of the same size meanwhile).
class GroupLoan {
public:
    explicit GroupLoan(QGroupBox* group)
        : m_group(group), m_parent(group->parentWidget()), m_title(group->title()), m_geometry(group->geometry()),
          m_visible(!group->isHidden())
    {
        QLayout* layout = m_parent ? m_parent->layout() : nullptr;
        if (layout && layout->indexOf(group) >= 0) {
            m_placeholder = new QWidget(m_parent);  // a child of the window: freed with it at the latest
            m_placeholder->setMinimumSize(group->minimumSize());
            m_placeholder->setMaximumSize(group->maximumSize());
            m_placeholder->setSizePolicy(group->sizePolicy());
            m_placeholder->resize(group->size());
            if (QLayoutItem* replaced = layout->replaceWidget(group, m_placeholder)) {
                delete replaced;  // the layout hands back the group's item, which it no longer owns
                m_layout = layout;
            } else {
                delete m_placeholder.data();
            }
        }
    }

    ~GroupLoan()
    {
        if (!m_group) return;
        m_group->setParent(m_parent);
        m_group->setTitle(m_title);
        m_group->setGeometry(m_geometry);
        if (m_layout && m_placeholder) {
            delete m_layout->replaceWidget(m_placeholder, m_group);
            delete m_placeholder.data();
        }
        m_group->setVisible(m_visible);
    }

    GroupLoan(const GroupLoan&) = delete;
    GroupLoan& operator=(const GroupLoan&) = delete;

private:
    QPointer<QGroupBox> m_group;
    QPointer<QWidget> m_parent;
    QString m_title;
    QRect m_geometry;
    bool m_visible;
    QPointer<QLayout> m_layout;
    QPointer<QWidget> m_placeholder;
};

}  // namespace

TFormMostrarGrupo::TFormMostrarGrupo(QGroupBox* group, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormMostrarGrupo"));
    setWindowTitle(group->title());

    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("pnlGrupo"));
    m_area->setFixedSize(group->size());

    auto* close = new QPushButton(tr("Fechar"), this);
    close->setObjectName(QStringLiteral("btnFechar"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* bar = new QHBoxLayout;
    bar->addStretch();
    bar->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_area);
    layout->addLayout(bar);
    bar->setContentsMargins(8, 8, 8, 8);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TFormMostrarGrupo::showGroup(QGroupBox* group)
{
    if (!group) return;
    TFormMostrarGrupo dialog(group, group->window());
    // Declared after the dialog, the loan ends first: the group is back in its
    // window before the dialog, which holds it meanwhile, is destroyed.
    GroupLoan loan(group);
    group->setParent(dialog.m_area);
    group->setTitle(QString());
    group->move(0, 0);
    group->show();
    dialog.exec();
}

}  // namespace zeda
