#!/bin/sh
# INSTALL.txt's Vista line is true: the programs and DLLs of dist/ that it
# says need Windows Vista or later are exactly those that import bcrypt.dll
# or a kernel32.dll function that Windows XP's lacks, read from their import
# tables with the MinGW objdump.
#
#   vista-programs.sh <objdump> <dist folder>
set -e
LC_ALL=C
export LC_ALL
[ $# -eq 2 ] || { echo "usage: $0 <objdump> <dist folder>" >&2; exit 2; }
objdump=$1
dist=$2
[ -f "$dist/INSTALL.txt" ] || { echo "FAIL: $dist/INSTALL.txt is missing: build the dist target first"; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/zamo-vista.XXXXXX")
trap 'rm -rf "$work"' EXIT

# kernel32.dll's functions that came with Vista, those a C runtime, a thread
# library or a movie library may import directly.
cat > "$work/vista-names" <<'EOF'
AcquireSRWLockExclusive
AcquireSRWLockShared
CancelIoEx
CancelSynchronousIo
CompareStringEx
CreateEventExA
CreateEventExW
CreateMutexExA
CreateMutexExW
CreateSemaphoreExA
CreateSemaphoreExW
CreateSymbolicLinkW
CreateWaitableTimerExW
FlsAlloc
FlsFree
FlsGetValue
FlsSetValue
GetErrorMode
GetFileInformationByHandleEx
GetFinalPathNameByHandleA
GetFinalPathNameByHandleW
GetLocaleInfoEx
GetThreadId
GetTickCount64
GetUserDefaultLocaleName
InitOnceBeginInitialize
InitOnceComplete
InitOnceExecuteOnce
InitOnceInitialize
InitializeConditionVariable
InitializeCriticalSectionEx
InitializeSRWLock
LCIDToLocaleName
LCMapStringEx
LocaleNameToLCID
QueryFullProcessImageNameA
QueryFullProcessImageNameW
ReleaseSRWLockExclusive
ReleaseSRWLockShared
SetFileInformationByHandle
SleepConditionVariableCS
SleepConditionVariableSRW
WakeAllConditionVariable
WakeConditionVariable
EOF
sort -o "$work/vista-names" "$work/vista-names"

# "dll name" for each imported function, the DLL name in lower case.
import_table() {
  "$objdump" -p "$1" | awk '
    /^[ \t]*DLL Name:/ { dll = tolower($3); next }
    /^[ \t]*vma:/ { next }
    dll != "" && NF == 0 { dll = ""; next }
    dll != "" { print dll, $NF }'
}

: > "$work/needing"
for binary in "$dist"/*.exe "$dist"/*.dll; do
  [ -f "$binary" ] || continue
  name=$(basename "$binary")
  import_table "$binary" > "$work/imports"
  [ -s "$work/imports" ] || { echo "FAIL: $name has no import table objdump can read"; exit 1; }
  awk '$1 == "kernel32.dll" { print $2 }' "$work/imports" | sort -u | comm -12 - "$work/vista-names" > "$work/vista"
  if grep -q '^bcrypt\.dll ' "$work/imports"; then echo "bcrypt.dll" >> "$work/vista"; fi
  if [ -s "$work/vista" ]; then
    echo "$name" >> "$work/needing"
    echo "$name needs Vista for: $(paste -s -d' ' "$work/vista")" >&2
  fi
done
sort "$work/needing" > "$work/by-imports"

# The paragraph of INSTALL.txt that ends "need Windows Vista or later.", and
# the file names in it.
tr -d '\r' < "$dist/INSTALL.txt" | awk '
  NF == 0 { paragraph = ""; next }
  { paragraph = paragraph " " $0 }
  paragraph ~ /need Windows Vista or later\.$/ { print paragraph; exit }' > "$work/paragraph"
grep -o '[A-Za-z0-9_]*\.\(exe\|dll\)' "$work/paragraph" | sort -u > "$work/by-install"

if ! cmp -s "$work/by-imports" "$work/by-install"; then
  echo "FAIL: INSTALL.txt's Vista line names other programs than those that need Vista:"
  echo "  INSTALL.txt: $(cat "$work/paragraph")"
  comm -23 "$work/by-imports" "$work/by-install" | sed 's/^/  needs Vista, not named: /'
  comm -13 "$work/by-imports" "$work/by-install" | sed 's/^/  named, needs no Vista:  /'
  exit 1
fi
echo "need Vista: $(paste -s -d' ' "$work/by-imports")"
