# Copies SOURCE to DEST only when DEST does not exist yet, so a rebuild never
# replaces the settings the user has saved since.
if(NOT EXISTS "${DEST}")
  get_filename_component(dir "${DEST}" DIRECTORY)
  file(COPY "${SOURCE}" DESTINATION "${dir}")
endif()
