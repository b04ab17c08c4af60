// kesta-drawn-text: writes every text of the program's resources, one a line, to standard
// output (or to the file named by its one argument). The browser build runs it at build time
// and keeps only these characters, and printable ASCII, of the fonts the page serves: the
// resources stay the one place the program's texts are written.

#include <cstdio>
#include <string>

#include "app/Resource.h"
#include "platform/Resources.h"

namespace {

void Put(std::string* out, const char* text)
{
    if (!text)
        return;
    // A text may run over several lines (a string's status text, then its tip): each goes on.
    *out += text;
    *out += '\n';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: kesta-drawn-text [FILE]\n");
        return 2;
    }
    const ResourceSet& set = KestaResources();
    std::string out;
    for (const MenuResource& menu : set.menus)
        for (const MenuItem& item : menu.items)
            Put(&out, item.text);
    for (const StringResource& s : set.strings)
        Put(&out, s.text);
    for (const DialogTemplate& d : set.dialogs) {
        Put(&out, d.caption);
        for (const DialogControl& c : d.controls)
            Put(&out, c.text);
    }
    for (const VersionInfo& v : set.versions)
        for (const VersionString& s : v.strings)
            Put(&out, s.value);
    std::FILE* file = argc == 2 ? std::fopen(argv[1], "wb") : stdout;
    if (!file) {
        std::fprintf(stderr, "kesta-drawn-text: cannot write %s\n", argv[1]);
        return 1;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    const bool closed = file == stdout ? std::fflush(file) == 0 : std::fclose(file) == 0;
    if (!written || !closed) {
        std::fprintf(stderr, "kesta-drawn-text: cannot write %s\n", argc == 2 ? argv[1] : "the output");
        return 1;
    }
    return 0;
}
