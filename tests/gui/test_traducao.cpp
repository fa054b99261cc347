/*
 * Checks the English translation from three sides: windows created while the translator is
 * installed, messages passed through TraduzirSistema, and the translation source read as XML. An
 * installed translator acts on the whole application, so the tests that use one collect their
 * texts first, remove it, and compare afterwards.
 */
#include "ui/common/TextosSistema.h"
#include "ui/main/TFormConfiguracoesBusca.h"
#include "ui/main/TFormConfirmacao.h"

#include "GuiTest.h"

#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QTranslator>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace zeda {
namespace {

// The built language file translates the windows into English.
TEST(Traducao, LanguageFileTranslatesTheWindows)
{
    QTranslator english;
    ASSERT_TRUE(english.load(QString::fromUtf8(ZEDA_LNG_FILE)));
    ASSERT_TRUE(QCoreApplication::installTranslator(&english));

    // Created after the translator is installed, so that the texts are looked up in English.
    TFormConfiguracoesBusca dialog{TConfiguracaoGeralZEDA{}};
    const TFormConfirmacao confirmation(QStringLiteral("?"), false, {});
    const QString title = dialog.windowTitle();
    const QString add = gui::control<QPushButton>(dialog, "btnAdicionar")->text();
    const QString no = gui::control<QPushButton>(confirmation, "btnNao")->text();
    // This text appears in neither window, so it is looked up directly. The context must be the
    // class name with its namespace, exactly as in the language file.
    const QString ports = english.translate("zeda::TFormConfiguracoesBusca", "Portas inválidas na lista.");
    QCoreApplication::removeTranslator(&english);

    EXPECT_EQ(title, QStringLiteral("Options for searching devices"));
    EXPECT_EQ(add, QStringLiteral("&Add"));
    EXPECT_EQ(no, QStringLiteral("&No"));
    // Read after the translator was removed: the window keeps the title it got when it was
    // created.
    EXPECT_EQ(confirmation.windowTitle(), QStringLiteral("Confirmation"));
    EXPECT_EQ(ports, QStringLiteral("Invalid ports in the list."));  // a message of the settings store
}

// Messages worded by the shared layers reach the windows in their language,
// those built from a pattern with their values; unknown ones unchanged.
TEST(Traducao, SystemMessagesFollowTheWindowsLanguage)
{
    const std::string stuck = "Atualização interrompida pelo usuário.\nO equipamento ficou no boot loader, sem a "
                              "aplicação. Para trazê-lo de volta: zeda-cli bootloader leave 10.0.0.7 e depois "
                              "zeda-cli restore 10.0.0.7";
    // With no translator installed the message comes back as it was.
    EXPECT_EQ(TraduzirSistema(stuck), QString::fromStdString(stuck));

    QTranslator english;
    ASSERT_TRUE(english.load(QString::fromUtf8(ZEDA_LNG_FILE)));
    ASSERT_TRUE(QCoreApplication::installTranslator(&english));
    const QString translated = TraduzirSistema(stuck);
    // The value 1.00.30 is followed by the full stop of the sentence, which must not be taken as
    // part of the version or doubled.
    const QString unchanged = TraduzirSistema("O firmware não foi alterado: o equipamento continua com a versão 1.00.30.");
    const QString unknown = TraduzirSistema("Texto que ninguém conhece");
    QCoreApplication::removeTranslator(&english);

    EXPECT_EQ(translated, QStringLiteral("Update interrupted by the user.\nThe device was left in its boot loader, "
                                         "without its application. To bring it back: zeda-cli bootloader leave "
                                         "10.0.0.7 and then zeda-cli restore 10.0.0.7"));
    EXPECT_EQ(unchanged, QStringLiteral("The firmware was not changed: the device still has version 1.00.30."));
    EXPECT_EQ(unknown, QStringLiteral("Texto que ninguém conhece"));
}

// Every text of the translation source has a finished English text.
TEST(Traducao, EveryTextIsTranslated)
{
    QFile file(QString::fromUtf8(ZEDA_TS_FILE));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString source;
    int messages = 0;
    // In each message the source element comes before its translation, so the variable holds the
    // text that a failure has to name.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == QStringLiteral("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QStringLiteral("translation")) {
            ++messages;
            // The attribute has to be read first, because readElementText() moves the reader on to
            // the end of the element.
            const bool unfinished = xml.attributes().value(QStringLiteral("type")) == QStringLiteral("unfinished");
            const QString text = xml.readElementText();
            EXPECT_FALSE(unfinished || text.isEmpty()) << "no English for: " << source.toStdString();
        }
    }
    // atEnd() is also true after a parse error, so without this check a damaged file would pass
    // with only its first part read.
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    // Guards against a file without messages, for which the loop would check nothing.
    EXPECT_GT(messages, 0);
}

}  // namespace
}  // namespace zeda
