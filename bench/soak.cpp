// A lesson that never ends: 10,000 finished equations each drawn and
// cleared, then 10,000 lines drawn without clearing, the window repainted
// after every round. Reports the process's memory at checkpoints and the
// time per key early and late: neither may grow with the number of rounds.
#include "desktop/mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>

#include <malloc.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

struct Memory {
    long residentKiB = -1;
    long heapKiB = -1;  // in use by malloc: the sharper reading of a leak
};

Memory memory()
{
    Memory result;
    QFile status("/proc/self/status");
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                result.residentKiB = line.mid(6).trimmed().split(' ').value(0).toLong();
    result.heapKiB = static_cast<long>(mallinfo2().uordblks / 1024);
    return result;
}

class Keys {
public:
    explicit Keys(const QWidget& form)
    {
        for (int k = 1; k <= 15; ++k)
            button_[k] = form.findChild<QPushButton*>(QString("Command%1").arg(k));
    }
    void click(const std::vector<int>& keys) const
    {
        for (int k : keys)
            button_[k]->click();
    }

private:
    std::array<QPushButton*, 16> button_{};
};

// ｙ= [－] d [分の n] χ グラフ, a different equation each round.
std::vector<int> equationRound(int i)
{
    std::vector<int> keys{10};
    if (i % 2)
        keys.push_back(11);
    keys.push_back(2 + i % 8);
    if (i % 3 == 0) {
        keys.push_back(12);
        keys.push_back(1 + (i / 3) % 9);
    }
    keys.push_back(14);
    keys.push_back(15);
    return keys;
}

std::vector<int> equationThenClear(int i)
{
    auto keys = equationRound(i);
    keys.push_back(13);
    return keys;
}

constexpr int rounds = 10000;
constexpr int checkpoint = 2500;

// Runs the rounds, printing memory at checkpoints and the time per key
// over the first and the last 1000 rounds.
void soak(const char* name, const Keys& keys, std::vector<int> (*round)(int))
{
    using clock = std::chrono::steady_clock;
    double early = 0, late = 0;
    long earlyKeys = 0, lateKeys = 0;
    std::printf("%s\n  %-8s %14s %10s\n", name, "rounds", "resident KiB", "heap KiB");
    const Memory start = memory();
    std::printf("  %-8d %14ld %10ld\n", 0, start.residentKiB, start.heapKiB);
    for (int i = 0; i < rounds; ++i) {
        const auto sequence = round(i);
        const auto t0 = clock::now();
        keys.click(sequence);
        QApplication::processEvents();  // repaint, as between a pupil's clicks
        const double ns = std::chrono::duration<double, std::nano>(clock::now() - t0).count();
        if (i < 1000) {
            early += ns;
            earlyKeys += static_cast<long>(sequence.size());
        } else if (i >= rounds - 1000) {
            late += ns;
            lateKeys += static_cast<long>(sequence.size());
        }
        if ((i + 1) % checkpoint == 0) {
            const Memory now = memory();
            std::printf("  %-8d %14ld %10ld\n", i + 1, now.residentKiB, now.heapKiB);
        }
    }
    const Memory end = memory();
    std::printf("  growth: resident %+ld KiB, heap %+ld KiB; per key (key and repaint): first 1000 rounds %.1f us, "
                "last 1000 rounds %.1f us\n\n",
                end.residentKiB - start.residentKiB, end.heapKiB - start.heapKiB, early / earlyKeys / 1000,
                late / lateKeys / 1000);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    desktop::MainWindow form;
    form.show();
    QApplication::processEvents();
    const Keys keys(form);

    // Warm-up: every key, cell and line colour once, so fonts, glyph caches
    // and the allocator's pools are in before the first reading.
    for (int i = 0; i < 100; ++i) {
        keys.click(equationThenClear(i));
        QApplication::processEvents();
    }
    soak("10000 x (equation, グラフ, 消す)", keys, equationThenClear);
    soak("10000 lines without 消す", keys, equationRound);
    return 0;
}
