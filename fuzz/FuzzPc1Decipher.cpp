// Deciphers the fuzz input under a key taken from its first bytes and checks the cipher's laws:
// enciphering the result gives back the letters it came from (every non-letter read as 'a'), the result
// has no zero byte and at most one byte per pair, and the line buffer deciphers alike. The key bytes
// also go through the key setting.
#include <algorithm>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "files/LineBuffer.h"
#include "files/UnitPC1.h"

using namespace zevo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::size_t keyLength = std::min<std::size_t>(data[0] % 17, size - 1);
    const std::string_view key(reinterpret_cast<const char*>(data) + 1, keyLength);
    const std::string_view text(reinterpret_cast<const char*>(data) + 1 + keyLength, size - 1 - keyLength);

    const std::string plain = Pc1Decipher(key, text, text.size());
    fuzz::Require(plain.size() <= text.size() / 2, "at most one byte per pair");
    fuzz::Require(plain.find('\0') == std::string::npos, "the result ends before its first zero byte");

    std::string letters(text.substr(0, 2 * plain.size()));
    for (char& ch : letters) {
        if (ch < 'a' || ch > 'p') {
            ch = 'a';
        }
    }
    fuzz::Require(Pc1Encipher(key, plain, plain.size()) == letters, "enciphering undoes deciphering");

    // The same bytes as a plain text come back up to their first zero byte.
    const std::string cry = Pc1Encipher(key, text, text.size());
    fuzz::Require(cry.size() == 2 * text.size(), "two letters per byte");
    fuzz::Require(Pc1Decipher(key, cry, cry.size()) == text.substr(0, text.find('\0')),
                  "deciphering undoes enciphering");

    const CipherKey builtIn;
    LineBuffer buffer;
    buffer.SetText(std::string(text));
    if (DecipherLineBuffer(buffer, builtIn).ok()) {
        fuzz::Require(buffer.Text() == Pc1Decipher(builtIn.bytes(), text, text.size()),
                      "the line buffer deciphers its whole text");
    }

    // The key bytes read as a setting: whatever is accepted is 1 to 16 bytes.
    const Result<CipherKey> setting = CipherKey::FromSetting(key);
    fuzz::Require(!setting.ok() || (!setting->bytes().empty() && setting->bytes().size() <= 16),
                  "an accepted key setting has 1 to 16 bytes");
    return 0;
}
