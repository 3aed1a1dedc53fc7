// ours
#include "BenchView.h"
#include "PeakMemory.h"
#include "TradeEditor.h"

// std
#include <cstdio>
#include <string>

// The editing model alone in a process of its own, for its peak memory:
//   quendle-core-probe          prints "vmhwm <KiB>" having done nothing (the floor)
//   quendle-core-probe ROM      opens ROM, loads trade 1, changes it and saves,
//                               then prints "saved yes|no" and "vmhwm <KiB>"
int main(int argc, char** argv)
{
    if (argc > 1) {
        quendle::BenchView view;
        quendle::TradeEditor editor(view);
        editor.openRom(argv[1]);
        editor.selectTrade(1);
        view.selectListRow(quendle::TradeList::OfferedSpecies, 25);
        editor.saveRom();
        std::printf("saved %s\n", view.saved() == 1 ? "yes" : "no");
        if (view.saved() != 1)
            std::printf("message %s\n", view.lastMessage().c_str());
    }
    std::printf("vmhwm %ld\n", quendle::PeakMemory::kib());
    return 0;
}
