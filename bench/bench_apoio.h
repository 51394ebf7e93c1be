#pragma once
// What every benchmark here shares: the short mode that CI runs, repeated runs reported as median
// and spread, and a side run in a child process so that its peak memory is its own.
#include <malloc.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// QUADRIVO_BENCH_SHORT=1 (bench/run --short): small sizes and one run, to prove the benchmark works.
inline bool Curto() {
  const char *v = std::getenv("QUADRIVO_BENCH_SHORT");
  return v && *v && *v != '0';
}
inline int Rodadas() { return Curto() ? 1 : 5; }

inline double Agora() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct TAmostras {
  std::vector<double> wValores;
  double Mediana() const {
    if (wValores.empty()) return 0;
    std::vector<double> v = wValores;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
  }
  double Minimo() const { return wValores.empty() ? 0 : *std::min_element(wValores.begin(), wValores.end()); }
  double Maximo() const { return wValores.empty() ? 0 : *std::max_element(wValores.begin(), wValores.end()); }
};

// "name: median unit (min..max, n runs)".
inline void Imprimir(const char *wNome, const TAmostras &a, const char *wUnidade) {
  std::printf("%s: %.3f %s (spread %.3f..%.3f, %zu runs)\n", wNome, a.Mediana(), wUnidade, a.Minimo(), a.Maximo(),
              a.wValores.size());
}
inline void Imprimir_Razao(const char *wNome, double wValor) { std::printf("%s-ratio: %.2f\n", wNome, wValor); }

// A line "Key: N kB" of /proc/self/status, in MB.
inline double Status_MB(const char *wChave) {
  FILE *f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char l[256];
  long kb = 0;
  const size_t n = std::strlen(wChave);
  while (std::fgets(l, sizeof l, f))
    if (std::strncmp(l, wChave, n) == 0 && l[n] == ':') {
      kb = std::atol(l + n + 1);
      break;
    }
  std::fclose(f);
  return double(kb) / 1024.0;
}

// Runs wLado in a child process. The child gives back the free heap it inherits and resets its
// peak-memory mark at its start, so the peak it reports (VmHWM less VmRSS at the start, in MB) is what
// the side itself added above the input it inherits; wProprio_MB, when given, gets the child's whole
// peak (VmHWM), what the process doing the work held. The seconds wLado returns (negative = failure)
// and those peaks come back through a pipe. False when the side failed.
// With QUADRIVO_BENCH_IN_PROCESS=1 the side runs in this process (for a heap profiler); the peak is then
// not measured.
// CPU seconds of this process so far, all its threads.
inline double Cpu_Processo() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// wCpu, when given, gets the CPU seconds the side used (all its threads).
inline bool Medir_Processo(const std::function<double()> &wLado, double &wTempo, double &wPico_MB,
                           double *wProprio_MB = nullptr, double *wCpu = nullptr) {
  if (wProprio_MB) *wProprio_MB = 0;
  if (wCpu) *wCpu = 0;
  std::fflush(stdout);
  if (const char *v = std::getenv("QUADRIVO_BENCH_IN_PROCESS"); v && *v == '1') {
    const double c0 = Cpu_Processo();
    wTempo = wLado();
    if (wCpu) *wCpu = Cpu_Processo() - c0;
    wPico_MB = 0;
    return wTempo >= 0;
  }
  int p[2];
  if (pipe(p) != 0) return false;
  const pid_t k = fork();
  if (k < 0) return false;
  if (k == 0) {
    close(p[0]);
    malloc_trim(0);
    if (FILE *c = std::fopen("/proc/self/clear_refs", "w")) {
      std::fputs("5", c);
      std::fclose(c);
    }
    const double wInicial = Status_MB("VmRSS");
    double r[4];
    const double c0 = Cpu_Processo();
    r[0] = wLado();
    r[3] = Cpu_Processo() - c0;
    r[2] = Status_MB("VmHWM");
    r[1] = std::max(0.0, r[2] - wInicial);
    if (write(p[1], r, sizeof r) != sizeof r) _exit(2);
    _exit(r[0] < 0 ? 1 : 0);
  }
  close(p[1]);
  double r[4] = {-1, 0, 0, 0};
  if (read(p[0], r, sizeof r) != sizeof r) r[0] = -1;
  close(p[0]);
  int st = 0;
  waitpid(k, &st, 0);
  wTempo = r[0];
  wPico_MB = r[1];
  if (wProprio_MB) *wProprio_MB = r[2];
  if (wCpu) *wCpu = r[3];
  return r[0] >= 0 && WIFEXITED(st) && WEXITSTATUS(st) == 0;
}

// Runs a program to its end (argv[0] looked up in PATH) and measures its own peak memory: it is traced
// so that it stops just before it exits, while its memory is still there, and its VmHWM is read then.
// (The peak that wait4 gives would count the memory of the process it was forked from.) Seconds, or -1
// when it could not run or did not exit with 0.
inline double Executar_Medindo(char *const wArgs[], double &wPico_MB) {
  wPico_MB = 0;
  std::fflush(stdout);
  const double t0 = Agora();
  const pid_t k = fork();
  if (k < 0) return -1;
  if (k == 0) {
    ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    execvp(wArgs[0], wArgs);
    _exit(127);
  }
  int st = 0;
  // The first stop is at the exec.
  if (waitpid(k, &st, 0) != k || !WIFSTOPPED(st)) return -1;
  ptrace(PTRACE_SETOPTIONS, k, nullptr, reinterpret_cast<void *>(long(PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)));
  ptrace(PTRACE_CONT, k, nullptr, nullptr);
  for (;;) {
    if (waitpid(k, &st, 0) != k) return -1;
    if (WIFEXITED(st) || WIFSIGNALED(st)) break;
    if (!WIFSTOPPED(st)) continue;
    int wSinal = WSTOPSIG(st);
    if (wSinal == SIGTRAP && (st >> 16) == PTRACE_EVENT_EXIT) {
      char f[64];
      std::snprintf(f, sizeof f, "/proc/%d/status", int(k));
      if (FILE *a = std::fopen(f, "r")) {
        char l[256];
        while (std::fgets(l, sizeof l, a))
          if (std::strncmp(l, "VmHWM:", 6) == 0) wPico_MB = double(std::atol(l + 6)) / 1024.0;
        std::fclose(a);
      }
      wSinal = 0;
    } else if (wSinal == SIGTRAP) {
      wSinal = 0;
    }
    ptrace(PTRACE_CONT, k, nullptr, reinterpret_cast<void *>(long(wSinal)));
  }
  const double t = Agora() - t0;
  return WIFEXITED(st) && WEXITSTATUS(st) == 0 ? t : -1;
}

}  // namespace bench
