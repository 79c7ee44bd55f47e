# The libFuzzer targets, one source and one seed corpus folder (fuzz/corpus/NAME) each.
set(ZOLM_FUZZ_TARGETS
  wildcard_fuzz
  settings_ini_fuzz
  json_change_list_fuzz
  product_config_fuzz
  frame_reader_fuzz
  codec_fuzz
  pid_file_fuzz
  event_query_fuzz)
