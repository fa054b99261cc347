/*
 * Covers what happens at program start: reading the command line, handing over to an instance that
 * already runs, and finding the language file. Instances talk through a local socket, and a
 * request is only seen once the event loop of the first one runs, hence the waits. The socket
 * names lie in temporary folders, which keeps the tests apart from each other and from a running
 * program.
 */
#include "ui/main/InstanciaUnica.h"
#include "ui/main/OpcoesZEDA.h"
#include "ui/main/TIdiomas.h"

#include "GuiTest.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zeda {
namespace {

TEST(LinhaComando, ReadsTheSwitchesAndOptionsForOneRun)
{
    const LinhaComandoZEDA vazia = LerLinhaComando({});
    EXPECT_FALSE(vazia.OutraInstancia);
    EXPECT_TRUE(vazia.Opcoes.ArquivoConfig.empty());

    // The switch works with either prefix and in either case, also after an unrelated argument.
    for (const char* d : {"-d", "/d", "-D", "/D"})
        EXPECT_TRUE(LerLinhaComando({"x", d}).OutraInstancia) << d;
    // Near misses are ignored and raise no error.
    for (const char* nao : {"-dd", "d", "--d"})
        EXPECT_FALSE(LerLinhaComando({nao}).OutraInstancia) << nao;

    // Repeated options add up in the order given: "5600,5601" and then "6000" make three ports. A
    // network takes a prefix length or a dotted mask, so /8 reads back as 255.0.0.0.
    const LinhaComandoZEDA linha =
        LerLinhaComando({"--settings", "/tmp/z.ini", "--port", "5600,5601", "--port", "6000", "--network",
                         "127.0.0.0/8", "--network", "10.1.0.0/255.255.0.0", "--grab", "/tmp/z.png"});
    EXPECT_EQ(linha.Opcoes.ArquivoConfig, "/tmp/z.ini");
    EXPECT_EQ(linha.Captura, "/tmp/z.png");
    EXPECT_EQ(linha.Opcoes.PortasExtras, (TDynArrayPorts{5600, 5601, 6000}));
    ASSERT_EQ(linha.Opcoes.RedesExtras.size(), 2u);
    EXPECT_EQ(IPParaTexto(linha.Opcoes.RedesExtras[0].Endereco), "127.0.0.0");
    EXPECT_EQ(IPParaTexto(linha.Opcoes.RedesExtras[0].Mascara), "255.0.0.0");
    EXPECT_EQ(IPParaTexto(linha.Opcoes.RedesExtras[1].Mascara), "255.255.0.0");

    const std::vector<std::vector<std::string>> recusadas = {
        {"--port"},
        {"--port", "5546"},
        {"--port", "70000"},
        {"--network", "127.0.0.1/8"},
        {"--network", "10.0.0.0"},
        {"--network", "10.0.0.0/33"},
        {"--settings"},
    };
    for (const auto& args : recusadas)
        EXPECT_THROW(LerLinhaComando(args), EOpcaoInvalida) << args.front() << " " << args.back();
}

TEST(InstanciaUnicaTest, ASecondStartBringsTheFirstWindowBack)
{
    QTemporaryDir pasta;
    const QString nome = QDir(pasta.path()).filePath(QStringLiteral("zeda.sock"));
    InstanciaUnica primeira(nome);
    EXPECT_FALSE(primeira.avisarExistente(200));  // nobody listens yet
    ASSERT_TRUE(primeira.escutar());

    QWidget janela;
    janela.showMinimized();
    // The window is the context object, so the connection ends with it; it is destroyed before
    // primeira.
    QObject::connect(&primeira, &InstanciaUnica::ativacaoPedida, &janela, [&janela] { trazerParaFrente(janela); });
    // Connected after the window's slot, so once the spy has counted the request the window has
    // already been brought forward.
    QSignalSpy pedidos(&primeira, &InstanciaUnica::ativacaoPedida);
    EXPECT_TRUE(InstanciaUnica(nome).avisarExistente());
    ASSERT_TRUE(QTest::qWaitFor([&pedidos] { return pedidos.count() == 1; }));
    EXPECT_FALSE(janela.isMinimized());
    EXPECT_TRUE(janela.isVisible());
}

TEST(InstanciaUnicaTest, StartsWithTheSwitchDGoOnAndLeaveTheFirstInstanceAnswering)
{
    QTemporaryDir pasta;
    const QString nome = QDir(pasta.path()).filePath(QStringLiteral("zeda.sock"));
    // A first start with "d" still answers the later ones.
    InstanciaUnica primeira(nome);
    // iniciar() returns true when the start was handed to a running instance and false when this
    // one is to go on. The first argument is the "d" switch.
    EXPECT_FALSE(primeira.iniciar(true, 200));
    EXPECT_TRUE(primeira.escutando());
    QSignalSpy pedidos(&primeira, &InstanciaUnica::ativacaoPedida);

    InstanciaUnica segunda(nome);
    EXPECT_FALSE(segunda.iniciar(true, 200));
    EXPECT_FALSE(segunda.escutando());  // the socket stays the first one's
    // Gives a stray request time to arrive; without the wait a count of 0 would prove nothing.
    QTest::qWait(100);
    EXPECT_EQ(pedidos.count(), 0);  // and the first one was not raised

    InstanciaUnica terceira(nome);
    // Without the switch the third start does hand over, which also shows that the second one did
    // not disturb the socket.
    EXPECT_TRUE(terceira.iniciar(false, 200));
    EXPECT_TRUE(QTest::qWaitFor([&pedidos] { return pedidos.count() == 1; }));
}

TEST(InstanciaUnicaTest, ASocketLeftByAnEndedConsoleIsReplaced)
{
    QTemporaryDir pasta;
    const QString nome = QDir(pasta.path()).filePath(QStringLiteral("zeda.sock"));
    // A plain file takes the place of the leftover socket: nobody answers on it, and escutar()
    // must still be able to claim the name.
    QFile sobra(nome);
    ASSERT_TRUE(sobra.open(QIODevice::WriteOnly));
    sobra.close();
    InstanciaUnica nova(nome);
    EXPECT_FALSE(nova.avisarExistente(200));
    EXPECT_TRUE(nova.escutar());
    EXPECT_TRUE(InstanciaUnica(nome).avisarExistente());
}

TEST(Idiomas, LanguageFileBesideTheProgramOrInTheParentFolder)
{
    QTemporaryDir raiz;
    const QString sub = QDir(raiz.path()).filePath(QStringLiteral("bin"));
    ASSERT_TRUE(QDir().mkpath(sub));
    // With no language file in either folder the result is empty.
    EXPECT_TRUE(TIdiomas::pastaDoArquivo(sub).isEmpty());

    ASSERT_TRUE(
        QFile::copy(QString::fromUtf8(ZEDA_LNG_FILE), QDir(raiz.path()).filePath(QStringLiteral("ZEDA.ENU.lng"))));
    EXPECT_EQ(TIdiomas::pastaDoArquivo(sub), QDir(raiz.path()).absolutePath());
    // Now both folders have the file, and the one beside the program wins over the parent's.
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(ZEDA_LNG_FILE), QDir(sub).filePath(QStringLiteral("ZEDA.ENU.lng"))));
    EXPECT_EQ(TIdiomas::pastaDoArquivo(sub), QDir(sub).absolutePath());

    TIdiomas idiomas;
    ASSERT_TRUE(idiomas.carregar(TIdiomas::pastaDoArquivo(sub)));
    // Portuguese is listed although no file for it was copied: it is the language of the source
    // texts.
    EXPECT_EQ(idiomas.idiomas(), (QStringList{QStringLiteral("pt_BR"), QStringLiteral("en_US")}));
}

}  // namespace
}  // namespace zeda
