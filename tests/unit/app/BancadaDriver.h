#pragma once

// Test bed of the driver routines and the firmware worker: the in-memory
// network on its virtual clock (which also paces the routines' pauses), the
// config and logs folders in a folder of the test's own, and the lines the
// routines log.

#include "tests/unit/protocol/Ambiente.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace zeda::teste {

class BancadaDriver : public ::testing::Test {
protected:
    BancadaDriver();
    ~BancadaDriver() override;

    std::string Pasta() const { return m_pasta.string(); }
    std::vector<std::string> Linhas();
    bool Registrou(const std::string& linha) { return Contar(linha) > 0; }
    int Contar(const std::string& linha);
    // One transmission per command of the driver connector, so what a device
    // counts is what a routine sent.
    void UmaTransmissaoPorComando();

    AmbienteRede amb;

private:
    std::filesystem::path m_pasta;
    std::mutex m_lock;
    std::vector<std::string> m_linhas;
};

}  // namespace zeda::teste
