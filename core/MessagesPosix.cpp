#include "core/Messages.h"

namespace zevo {

// Elsewhere the environment's locale variables are the only word on the language.
MessageLanguage SystemMessageLanguage() {
    return MessageLanguage::English;
}

} // namespace zevo
