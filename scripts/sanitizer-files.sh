# Sourced by what runs the product tree in a private mount namespace
# (scripts/run-in-product-tree.sh, tests/e2e/startup_e2e.sh). The sanitizer options name
# their suppression files by path, in the checkout; a private /tmp hides a checkout that
# lies under /tmp, and a sanitizer that cannot read its file ends the process at its start.

# Copies each file that ASAN_OPTIONS, LSAN_OPTIONS, TSAN_OPTIONS or UBSAN_OPTIONS names
# (suppressions=PATH) into DIR and points that option at the copy. Call it once DIR is
# where it stays and before the checkout is covered.
copy_sanitizer_files() {
  local dir=$1 variable value part file copy parts rewritten
  for variable in ASAN_OPTIONS LSAN_OPTIONS TSAN_OPTIONS UBSAN_OPTIONS; do
    value=${!variable:-}
    case "$value" in *suppressions=*) ;; *) continue ;; esac
    rewritten=""
    IFS=: read -ra parts <<<"$value"
    for part in "${parts[@]}"; do
      case "$part" in
        suppressions=?*)
          file=${part#suppressions=}
          copy="$dir/${variable%_OPTIONS}-$(basename "$file")"
          mkdir -p "$dir"
          cp "$file" "$copy" || { echo "cannot copy the sanitizer file $file" >&2; return 1; }
          part="suppressions=$copy"
          ;;
      esac
      rewritten+="${rewritten:+:}$part"
    done
    export "$variable=$rewritten"
  done
}
