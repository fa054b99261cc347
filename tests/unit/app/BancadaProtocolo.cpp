// The protocol tests' in-memory network and fake devices, built into this
// executable as well: the driver routines and the firmware worker are tested
// against the same fakes as the connector they drive.
#include "tests/unit/protocol/Ambiente.cpp"
#include "tests/unit/protocol/BancadaComandos.cpp"
#include "tests/unit/protocol/EquipamentoTransferencia.cpp"
