#include "ui/tests/RotinasTestes.h"

#include "app/MensagensEquipamento.h"
#include "protocol/Vizinhos.h"
#include "ui/common/Mensagens.h"
#include "ui/main/TFormConfirmacao.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>

namespace zeda {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("RotinasTestes", text);
}

}  // namespace

std::optional<Ipv4> LerIPv4(const QString& texto, QWidget* parent)
{
    Ipv4 ip = 0;
    if (TextoParaIP(texto.trimmed().toStdString(), ip)) return ip;
    showMessage(parent, tr("IP inválido: ") + texto);
    return std::nullopt;
}

std::optional<Ipv4> LerIPv4(QLineEdit* campo)
{
    return LerIPv4(campo->text(), campo->window());
}

std::optional<Ipv4> LerIPv4(QComboBox* campo)
{
    return LerIPv4(campo->currentText(), campo->window());
}

void MostrarErroLeitura(QLineEdit* campo)
{
    QPalette paleta = campo->palette();
    paleta.setColor(QPalette::Text, Qt::red);
    campo->setPalette(paleta);
    campo->setProperty("erroLeitura", true);
    campo->setText(tr("ERRO LEITURA"));
}

void MostrarValor(QLineEdit* campo, const QString& texto)
{
    // A default palette drops the red set by MostrarErroLeitura, so the edit inherits its colours
    // again.
    campo->setPalette(QPalette());
    campo->setProperty("erroLeitura", false);
    campo->setText(texto);
}

int InteiroDoCampo(const QLineEdit* campo)
{
    return InteiroEstrito(campo->text().toStdString());
}

bool MostraErroLeitura(const QLineEdit* campo)
{
    // An edit that never had the property set gives an invalid QVariant, which reads as false.
    return campo->property("erroLeitura").toBool();
}

bool ConfirmarTestes(const QString& pergunta)
{
    return TFormConfirmacao::ask(pergunta, false, tr("Confirmar"));
}

QString MacDoEndereco(Ipv4 ip)
{
    const Mac mac = ResolverMacVizinho(ip);
    // An all-zero address counts as unresolved.
    if (std::all_of(mac.begin(), mac.end(), [](std::uint8_t b) { return b == 0; })) return {};
    QStringList partes;
    for (const std::uint8_t b : mac) partes << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return partes.join(QLatin1Char(':'));
}

}  // namespace zeda
