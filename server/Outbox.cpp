/*
 * Drops a message into a folder as one file: it is written under a hidden temporary name, then
 * renamed to its final name, and any failure returns false.
 */
#include "server/ServiceImpl.h"

#include <sodium.h>

#include <filesystem>
#include <fstream>

bool svc::WriteOutboxMessage(const std::string& folder, const std::string& message) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return false;
    char random[17];
    // Sixteen hex digits from two random 32-bit values; the final name puts the Unix seconds
    // first, as "<seconds>-<random>.eml".
    std::snprintf(random, sizeof random, "%08x%08x", randombytes_random(), randombytes_random());
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    const fs::path partial = fs::path(folder) / (std::string(".") + random + ".part");
    const fs::path whole = fs::path(folder) / (std::to_string(seconds) + "-" + random + ".eml");
    {
        std::ofstream out(partial, std::ios::binary);
        out << message;
        out.close();
        // Checking after close also catches errors from the final flush; the partial file is
        // removed.
        if (!out) {
            fs::remove(partial, error);
            return false;
        }
    }
    // A mail system that watches the folder never sees half a message.
    fs::rename(partial, whole, error);
    if (!error) return true;
    fs::remove(partial, error);
    return false;
}
