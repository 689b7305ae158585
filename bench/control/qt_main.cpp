// The benchmarks of the telescope control run as the program runs its link
// and cycle: after Qt's application object exists.
#include <benchmark/benchmark.h>

#ifdef ZIB_BENCH_QT
#include <QGuiApplication>
#endif

#include "common/vector_state.h"

int main(int argc, char** argv) {
#ifdef ZIB_BENCH_QT
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QGuiApplication app(qtArgc, argv);
#endif
  // Where Qt hands control to our code the program clears the upper vector
  // state; the benchmarks start from there.
  zib::ClearUpperVectorState();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
