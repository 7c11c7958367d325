#pragma once

// No pool job runs once main returns: the static objects a job reads (the
// cut rules' word lists, the settings, the stores) go then, and a job that
// meets one gone crashes the quit.

namespace vorlane {

// Waits, limitMs in all, for the jobs of the program's pools: the tasks'
// workers (whose work the tasks cancelled when their window went), the
// shared pool and the glossary's synchronisation (cancelled here). When a
// job still runs at the end, the child processes still running are stopped
// and the jobs get one more second. True when no job runs.
bool endPooledWork(int limitMs);

}  // namespace vorlane
