#include "print_support.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace {

// Where the module may be, the first that exists being loaded: in the
// program's own library folder, found from the program's folder as the
// package installs both, and in a program run from the build tree (not in
// a package's build), the folder the module is built into.
std::vector<std::string> PrintModuleFiles()
{
    std::vector<std::string> files;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
        files.push_back((program.parent_path() / TAVRIX_MODULES_FROM_PROGRAM / TAVRIX_PRINT_MODULE).string());
#ifdef TAVRIX_BUILD_TREE_MODULES
    files.push_back(TAVRIX_BUILD_TREE_MODULES "/" TAVRIX_PRINT_MODULE);
#endif
    return files;
}

} // namespace

const PrintSupport& LoadPrintSupport(const std::string& file)
{
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        throw std::runtime_error("Printing is not available: " + std::string(dlerror()));
    void* entry = dlsym(module, PrintSupportEntryName);
    if (entry == nullptr) {
        const std::string reason = dlerror();
        dlclose(module);
        throw std::runtime_error("Printing is not available: " + reason);
    }
    // POSIX gives a function's address as a data pointer; this cast is its
    // documented way back.
    return *reinterpret_cast<PrintSupportEntry>(entry)();
}

const PrintSupport& LoadedPrintSupport()
{
    static const PrintSupport* loaded = nullptr;
    if (loaded == nullptr) {
        const std::vector<std::string> files = PrintModuleFiles();
        std::string file = files.empty() ? std::string(TAVRIX_PRINT_MODULE) : files.front();
        for (const std::string& candidate : files)
            if (access(candidate.c_str(), F_OK) == 0) {
                file = candidate;
                break;
            }
        loaded = &LoadPrintSupport(file);
    }
    return *loaded;
}
