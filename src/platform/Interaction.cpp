#include "platform/Interaction.h"

#include <stdexcept>

namespace lv {

namespace {
Interaction*& current()
{
    static Interaction* service = nullptr;
    return service;
}
}  // namespace

Interaction& Ui()
{
    if (!current()) throw std::logic_error("no interaction service installed");
    return *current();
}

void SetInteraction(Interaction* service) { current() = service; }

}  // namespace lv
