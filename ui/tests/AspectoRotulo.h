#pragma once

// The three looks of a label that shows one bit (sensors, turnstile status
// and rotation sensors): neutral (window background, grey text) while
// nothing is known, on (highlight background and text), off (window
// background, normal text). A label is on exactly when its background is the
// highlight colour.
//
// User-interface thread only.

class QLabel;

namespace zeda {

enum class AspectoRotulo { Neutro, Ligado, Desligado };

void AplicarAspecto(QLabel* rotulo, AspectoRotulo aspecto);
// On or off by the bit.
void AplicarBit(QLabel* rotulo, bool ligado);
bool RotuloLigado(const QLabel* rotulo);
// Neutral: neither on nor shown with the normal text colour.
bool RotuloNeutro(const QLabel* rotulo);

}  // namespace zeda
