# The catalog texts, compiled into zv_core. The texts here hold only the rows
# this project can vouch for; complete texts of the same shapes can be put in
# a folder of their own and named with -DZV_CATALOG_DIR=<folder>: each file
# found there replaces the one of the same name here.
set(ZV_CATALOG_DIR "" CACHE PATH "Folder with complete catalog texts that replace those in data/")

foreach(pair IN ITEMS
    "catalog_skill_icons:ikony-skillu.json"
    "catalog_effect_names:nazvy-efektu.json"
    "catalog_skill_names:nazvy-skillu.json"
    "catalog_pets:pety.json"
    "catalog_items:predmety.json"
    "catalog_buffs:buffy.json"
    "catalog_summon_pets:privolani-pety.json"
    "catalog_pet_items:pet-predmety.json"
    "catalog_npc_names:nazvy-npc.json"
    "catalog_item_names:nazvy-predmetu.json"
    "catalog_protective_skills:ochranne-skilly.json")
  string(REPLACE ":" ";" parts "${pair}")
  list(GET parts 0 symbol)
  list(GET parts 1 name)
  set(file "${CMAKE_CURRENT_LIST_DIR}/${name}")
  if(ZV_CATALOG_DIR AND EXISTS "${ZV_CATALOG_DIR}/${name}")
    set(file "${ZV_CATALOG_DIR}/${name}")
  endif()
  zv_embed(zv_core ${symbol} "${file}")
endforeach()
