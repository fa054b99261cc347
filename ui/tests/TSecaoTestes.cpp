/*
 * Keeps the context by reference, so it must outlive the section.
 */
#include "ui/tests/TSecaoTestes.h"

namespace zeda {

TSecaoTestes::TSecaoTestes(TContextoTestes& contexto, QWidget* parent) : QWidget(parent), m_contexto(contexto) {}

}  // namespace zeda
