# The installed product tree, as `cmake --install` lays it out (DESTDIR gives tests and the
# demo a staging root): the programs in libexec, the libraries in lib64 where the programs
# find them at run time, the translations, the fonts of the fonts singleton, and the
# stand-in service's demo scenario. Included last by the top level, once every target exists.
set(zolm_product_dir /opt/morvantis/zolm)

foreach(target zolm-gui zolm-product-service uvo app_core_legacy localization)
  set_property(TARGET ${target} PROPERTY INSTALL_RPATH ${zolm_product_dir}/lib64)
endforeach()
install(TARGETS zolm-gui zolm-product-service RUNTIME DESTINATION ${zolm_product_dir}/libexec)
install(TARGETS uvo app_core_legacy localization LIBRARY DESTINATION ${zolm_product_dir}/lib64 NAMELINK_SKIP)

get_target_property(zolm_translation_files zolm_translations ZOLM_TRANSLATION_FILES)
install(FILES ${zolm_translation_files} DESTINATION ${zolm_product_dir}/shared/loc)

# Debian's Roboto, each weight a family of its own under the name the views load (fonts/).
get_target_property(zolm_font_files zolm_fonts ZOLM_FONT_FILES)
install(FILES ${zolm_font_files} DESTINATION ${zolm_product_dir}/resource)

install(FILES ${PROJECT_SOURCE_DIR}/platform/product_service/scenarios/demo.json
              ${PROJECT_SOURCE_DIR}/platform/product_service/scenarios/task-states.json
        DESTINATION ${zolm_product_dir}/share/product_service)
# The cloud network statement, one file per UI language.
install(FILES ${PROJECT_SOURCE_DIR}/doc/wun_license.en DESTINATION ${zolm_product_dir}/doc)

# What `make demo` builds (scripts/demo.sh): the installed tree and the screen probe of the
# tour, not the tests.
add_custom_target(zolm_demo)
add_dependencies(zolm_demo zolm-gui zolm-product-service uvo app_core_legacy localization zolm_translations zolm_fonts)
if(TARGET zolm-screen-probe)
  add_dependencies(zolm_demo zolm-screen-probe)
endif()
