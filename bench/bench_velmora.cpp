// Micro-benchmarks of the program's hot paths, offscreen:
//   a key through the keypad; "グラフ" (slope and one line into the picture);
//   "消す" (erase and grid) at ratio 1 and 2; painting the plot area after
//   1 and after 10,000 lines; a click to a repainted window.
// The process's device pixel ratio comes from QT_SCALE_FACTOR; the click
// benchmarks are named after it, so `make bench` runs this at 1 and at 2.
#include "core/graph.h"
#include "core/lesson.h"
#include "desktop/mainwindow.h"
#include "desktop/plotarea.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

using equation::Key;

namespace {

const std::vector<Key> road{Key::YEquals, Key::Minus, Key::Digit2, Key::Bunno, Key::Digit3, Key::Chi};

void feed(equation::Keypad& keypad, const std::vector<Key>& keys)
{
    for (Key key : keys)
        keypad.press(key);
}

void keyPress(benchmark::State& state)
{
    equation::Keypad keypad;
    keypad.startUp();
    std::size_t i = 0;
    for (auto _ : state) {
        keypad.press(road[i++ % road.size()]);
        benchmark::DoNotOptimize(keypad.status().data());
    }
    state.SetItemsProcessed(state.iterations());
}

void graphKey(benchmark::State& state)
{
    plot::Picture picture;
    picture.drawGrid();
    equation::Keypad keypad;
    keypad.startUp();
    feed(keypad, road);
    for (auto _ : state)
        graph::drawGraph(picture, *graph::slope(keypad));
}

void clear(benchmark::State& state)
{
    plot::Picture picture(static_cast<double>(state.range(0)));
    for (auto _ : state)
        picture.reset();
}

// Lines of many slopes, drawn one after the other without "消す".
void drawLines(lesson::Lesson& lesson, int lines)
{
    for (int i = 0; i < lines; ++i) {
        const int d = 2 + i % 8;
        std::vector<Key> keys{Key::YEquals};
        if (i % 2)
            keys.push_back(Key::Minus);
        keys.push_back(static_cast<Key>(d));
        if (i % 3 == 0) {
            keys.push_back(Key::Bunno);
            keys.push_back(static_cast<Key>(1 + (i / 3) % 9));
        }
        keys.push_back(Key::Chi);
        keys.push_back(Key::Graph);
        for (Key key : keys)
            lesson.press(key);
    }
}

void paint(benchmark::State& state)
{
    lesson::Lesson lesson(qApp->devicePixelRatio());
    desktop::PlotArea area(lesson);
    drawLines(lesson, static_cast<int>(state.range(0)));
    QImage target(area.size() * area.devicePixelRatioF(), QImage::Format_RGB32);
    target.setDevicePixelRatio(area.devicePixelRatioF());
    for (auto _ : state)
        area.render(&target);
}

// Painting after 10,000 lines against painting after one, interleaved in
// short batches so the machine's drift cancels: the median of the ratios.
void paintRatio(benchmark::State& state)
{
    lesson::Lesson oneLine(qApp->devicePixelRatio()), manyLines(qApp->devicePixelRatio());
    desktop::PlotArea one(oneLine), many(manyLines);
    drawLines(oneLine, 1);
    drawLines(manyLines, 10000);
    QImage target(one.size() * one.devicePixelRatioF(), QImage::Format_RGB32);
    target.setDevicePixelRatio(one.devicePixelRatioF());
    auto batch = [&](desktop::PlotArea& area) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 20; ++i)
            area.render(&target);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    std::vector<double> ratios;
    for (auto _ : state) {
        const double a = batch(one);
        ratios.push_back(batch(many) / a);
    }
    std::nth_element(ratios.begin(), ratios.begin() + ratios.size() / 2, ratios.end());
    state.counters["median_ratio"] = ratios[ratios.size() / 2];
}

// A simulated click on a key, then a synchronous repaint: with `full`, of
// the whole window (QWidget::repaint), else of what the click made dirty,
// which is what the event loop paints after a real click. Each click is
// timed on its own for the median.
void clickToRepaint(benchmark::State& state, const char* key, const std::vector<Key>& before, bool full)
{
    desktop::MainWindow form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        state.SkipWithError("the window was not exposed");
    auto* button = form.findChild<QPushButton*>(key);
    auto* start = form.findChild<QPushButton*>("Command10");
    std::vector<double> ms;
    for (auto _ : state) {
        state.PauseTiming();
        QTest::mouseClick(start, Qt::LeftButton);
        for (Key k : before)
            form.press(k);
        QApplication::processEvents();
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        QTest::mouseClick(button, Qt::LeftButton);
        if (full)
            form.repaint();
        else
            QApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
}

// Keeps each run's figures for the summary after the console table.
class Reporter : public benchmark::ConsoleReporter {
public:
    Reporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (auto it = run.counters.find("median_ms"); it != run.counters.end())
                medianMs[run.benchmark_name()] = it->second;
            if (auto it = run.counters.find("median_ratio"); it != run.counters.end())
                paintRatio = it->second;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medianMs;
    double paintRatio = 0;
};

}  // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int ratio = qRound(app.devicePixelRatio());
    const std::string r = "/ratio:" + std::to_string(ratio);

    benchmark::RegisterBenchmark("keypad/press", keyPress);
    benchmark::RegisterBenchmark("graph/stage6", graphKey)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("clear/ratio", clear)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("paint/lines", paint)->Arg(1)->Arg(10000)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("paint/10000-lines-over-1", paintRatio)
        ->Iterations(200)
        ->Unit(benchmark::kMillisecond);
    for (const bool full : {false, true}) {
        const std::string repaint = full ? "/whole-window" : "/dirty";
        benchmark::RegisterBenchmark(("click/digit" + r + repaint).c_str(), clickToRepaint, "Command2",
                                     std::vector<Key>{}, full)
            ->Iterations(300)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("click/graph" + r + repaint).c_str(), clickToRepaint, "Command15",
                                     std::vector<Key>{road.begin() + 1, road.end()}, full)
            ->Iterations(300)
            ->Unit(benchmark::kMicrosecond);
    }

    benchmark::Initialize(&argc, argv);
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    if (reporter.paintRatio > 0)
        std::printf("painting after 10000 lines / after 1 line: median ratio %.3f (target within 10%%: %s)\n",
                    reporter.paintRatio, std::abs(reporter.paintRatio - 1) <= 0.10 ? "met" : "NOT met");
    for (const auto& [name, median] : reporter.medianMs)
        std::printf("%s: median %.3f ms per click and repaint (target <= 2 ms: %s)\n", name.c_str(), median,
                    median <= 2 ? "met" : "NOT met");
    benchmark::Shutdown();
    return 0;
}
