#pragma once

// The "Chave criptografia" group of the tests window's "Informações" page:
// whether the device's traffic is protected by a password-derived key, the
// button that protects or unprotects it, and the button that takes the
// password of a device protected elsewhere. The password lives in the
// process-wide SenhaEquipamento (app/RegistroDriver.h), shared with the main
// window and every other tests window; the probe and the key change are
// app/ChaveEquipamento's.
//
// User-interface thread only; a probe blocks it for its reads.

#include "ui/tests/TSecaoTestes.h"

class QGroupBox;
class QLabel;
class QPushButton;

namespace zeda {

class TSecaoChave : public TSecaoTestes {
    Q_OBJECT

public:
    explicit TSecaoChave(TContextoTestes& contexto, QWidget* parent = nullptr);

    // Refreshes the box after the activation's serial and version reads
    // (when activation read them).
    void AoAtivar() override;
    void Retraduzir() override;

    // Probes the device (when reachable and supported) and shows the outcome.
    void AtualizarCaixaChave(bool alcancavel);

private:
    enum class Situacao { Desconhecida, ErroComunicacao, NaoSuportada, Desprotegido, Protegido, ChaveDiferente };

    void mostrar(Situacao situacao);
    void proteger();
    void entrarSenha();

    QGroupBox* m_grupo;
    QLabel* m_rotulo;
    QLabel* m_situacao;
    QPushButton* m_proteger;
    QPushButton* m_entrarSenha;
    Situacao m_atual = Situacao::Desconhecida;
};

}  // namespace zeda
