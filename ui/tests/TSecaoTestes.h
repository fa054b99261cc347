#pragma once

// The hardware tests window is one frame (TFormTestes: the header, the tabs,
// switching communication on and off, the notifier) and a set of sections,
// each a widget that fills a tab or a group of a tab and owns the controls,
// timers and workers of one capability (sensors, messages, files, stress...).
//
// TContextoTestes is what a section may ask of the frame; TSecaoTestes is what
// the frame asks of every section. The frame creates the sections
// (CriarSecoesTestes, SecoesTestes.cpp), places each in its tab and calls the
// hooks below; sections never know about each other.
//
// User-interface thread only. A section's worker threads talk to the window
// only through the notifier (Notificador()), never through a control.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QTabWidget;

namespace zeda {

class INotificador;
class TConectorVTR1;
class TNotificacao;
class TTestDriver;
struct TConfiguracaoVTR1;

// The kinds of the notifications the frame delivers to its sections (and
// that the debug section posts itself).
inline constexpr int KIND_IMAGEM = 1;
inline constexpr int KIND_NOTIFICACAO = 2;  // a device notification
inline constexpr int KIND_VIDEO = 3;
inline constexpr int KIND_SELECAO = 4;
inline constexpr int KIND_DEPURACAO = 5;

// What the frame knows of the device under test. Filled by the activation
// sequence; ativo is false while communication is off (then modelo and
// versao keep the last device's values).
struct TEstadoTestes {
    bool ativo = false;
    int modelo = 0;          // ModeloEquipamento, high bit included
    std::string versao;      // the connector's cached version text
    std::string ip;          // address and port the connector talks to
    std::uint16_t porta = 5546;
    // The serial number and version were read at activation ("Mostrar ao
    // ativar comunicação"), and at least one of those reads was answered.
    bool leuAoAtivar = false;
    bool respondeuAoAtivar = false;
};

// The tabs of the window, in order.
enum class PaginaTestes {
    Informacoes,    // tbsInformacoes
    Dispositivos,   // tbsDispositivos
    Mensagens,      // tbsMensagens
    Imagem,         // tbsImagem
    Notificacoes,   // tbsNotificacoes
    Configuracao,   // tbsConfiguracao
    Etc,            // tbsEtc
    Arquivos,       // tbsArquivosVTR3
    ConfigurarIP,   // tbsConfigurarIP
    Interno,        // tbsInterno (its tab is always hidden)
};

class TContextoTestes {
public:
    virtual ~TContextoTestes() = default;

    // The guard every device action passes first: true when communication is
    // on, or after the user agreed to "Comunicação não está ativada. Ativar
    // comunicação?" and activation went through. false: the user said no (or
    // activation failed); the action ends without a message.
    virtual bool VerificarComunicacao() = 0;

    virtual TConectorVTR1& Conector() = 0;
    virtual TTestDriver& Driver() = 0;
    virtual const TEstadoTestes& Estado() const = 0;
    // Queue to the window's thread; what is posted comes back through every
    // section's AoNotificar, in order. Any thread.
    virtual INotificador& Notificador() = 0;
    virtual std::shared_ptr<INotificador> NotificadorCompartilhado() = 0;

    // The window, as parent of dialogs and message boxes.
    virtual QWidget* Janela() = 0;

    // Header texts: the serial combo's text and the address edit's text.
    virtual QString NumSerieTexto() const = 0;
    virtual QString EnderecoTexto() const = 0;
    // Puts a new address text in the header (the device moved to it).
    virtual void DefinirEnderecoTexto(const QString& texto) = 0;
    // The devices handed over by the main window (serial, address, port).
    virtual const std::vector<TConfiguracaoVTR1>& DispositivosConhecidos() const = 0;
    // Stores the header's serial and address among the selectable devices and
    // in the settings, then selects it (after a successful network change).
    virtual void SalvarSelecao() = 0;
    // The selectable entry (stored in the settings or handed over) whose
    // serial is the header's; null when the typed serial is none of them.
    virtual const TConfiguracaoVTR1* DispositivoSelecionado() const = 0;
    // The settings file the window reads and writes device entries in.
    virtual std::string ArquivoConfig() const = 0;

    // The tab a section lives in, to show or hide it or bring it forward.
    virtual QWidget* Pagina(PaginaTestes pagina) = 0;
    virtual QTabWidget* Paginas() = 0;
    // While locked (a file transfer's progress panel is up) the tabs refuse
    // every change of page.
    virtual void BloquearTrocaPagina(bool bloquear) = 0;
};

class TSecaoTestes : public QWidget {
    Q_OBJECT

public:
    TSecaoTestes(TContextoTestes& contexto, QWidget* parent = nullptr);

    // After a successful activation and the frame's own layout: Estado() is
    // filled; lay the section out for the model and version.
    virtual void AoAtivar() {}
    // Communication is being switched off: stop polling timers, workers and
    // continuous modes, before the connector stops.
    virtual void AoDesativar() {}
    // A device was chosen in the header (communication is off).
    virtual void AoSelecionar() {}
    // The header's address text changed (typed, or filled by the opener or a
    // selection).
    virtual void AoMudarEndereco() {}
    // The section's tab became the current one.
    virtual void AoMostrarPagina() {}
    // Every notification the notifier delivers (kinds 1 to 5 and whatever a
    // section posts itself), on the window's thread, in arrival order.
    virtual void AoNotificar(const TNotificacao& /*notificacao*/) {}
    // The window is closing: stop every timer and worker; the connector is
    // still there.
    virtual void AoFechar() {}
    // The language changed: set every caption again.
    virtual void Retraduzir() {}

protected:
    TContextoTestes& m_contexto;
};

// A section and the tab it goes to. Sections of one tab are stacked in the
// order they come.
struct SecaoCriada {
    PaginaTestes pagina;
    TSecaoTestes* secao;
};

// Creates every section of the window (defined in SecoesTestes.cpp). The
// widgets are created without parent; the frame reparents them into their
// tabs.
std::vector<SecaoCriada> CriarSecoesTestes(TContextoTestes& contexto);

}  // namespace zeda
