// The console: one main window per user and desktop session unless the
// command line carries the switch "d".

#include "ui/common/Mensagens.h"
#include "ui/common/TAplicacaoZEDA.h"
#include "ui/main/InstanciaUnica.h"
#include "ui/main/OpcoesZEDA.h"
#include "ui/main/TFormZEDAPrincipal.h"

#include <QPixmap>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

// --grab: once the first Reload has filled the list, the window is drawn
// into the file and the program ends (for machines without a display).
void capturarAoRecarregar(zeda::TFormZEDAPrincipal& janela, const QString& arquivo)
{
    // The window is the context object of both the connection and the timer, so a pending capture
    // is dropped if the window is destroyed first.
    QObject::connect(&janela, &zeda::TFormZEDAPrincipal::recarregado, &janela, [&janela, arquivo] {
        QTimer::singleShot(300, &janela, [&janela, arquivo] {
            const bool gravado = janela.grab().save(arquivo, "PNG");
            std::fprintf(gravado ? stdout : stderr, "%s %s\n", gravado ? "window drawn into" : "could not write",
                         arquivo.toLocal8Bit().constData());
            std::fflush(stdout);
            // The value passed to exit becomes the result of app.exec() in main, so a script sees
            // 0 for a written picture and 1 for a failed one.
            QCoreApplication::exit(gravado ? 0 : 1);
        });
    });
}

}  // namespace

// Ends with 2 for a refused command line, 1 when the window cannot be built, 0 when iniciar
// reports true, and otherwise with the event loop's result.
int main(int argc, char** argv)
{
    zeda::TAplicacaoZEDA app(argc, argv);

    zeda::LinhaComandoZEDA linha;
    try {
        std::vector<std::string> argumentos;
        const QStringList lista = QCoreApplication::arguments();
        // Entry 0 is the program's own name.
        for (qsizetype i = 1; i < lista.size(); ++i)
            argumentos.push_back(lista.at(i).toStdString());
        linha = zeda::LerLinhaComando(argumentos);
    } catch (const zeda::EOpcaoInvalida& e) {
        std::fprintf(stderr, "zeda: %s\n", e.what());
        return 2;
    }

    auto instancia = std::make_unique<zeda::InstanciaUnica>(zeda::InstanciaUnica::nomePadrao());
    if (instancia->iniciar(linha.OutraInstancia)) return 0;
    // Without a listening instance there is nothing to be activated by; the window still opens and
    // the connection below is skipped.
    if (!instancia->escutando()) instancia.reset();

    // Declared after instancia, so the window is destroyed first and its connection goes with it.
    std::unique_ptr<zeda::TFormZEDAPrincipal> janela;
    try {
        janela = std::make_unique<zeda::TFormZEDAPrincipal>(linha.Opcoes);
    } catch (...) {
        zeda::showException(std::current_exception());
        return 1;
    }
    if (instancia) {
        QObject::connect(instancia.get(), &zeda::InstanciaUnica::ativacaoPedida, janela.get(),
                         [&janela] { zeda::trazerParaFrente(*janela); });
    }
    // Connected before the event loop runs, so a reload that finishes in the loop is not missed.
    if (!linha.Captura.empty()) capturarAoRecarregar(*janela, QString::fromStdString(linha.Captura));
    janela->show();
    return app.exec();
}
