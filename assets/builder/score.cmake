# The score file generator writes data/score.dat through the game's own ranking store.
if(TARGET game)
  target_link_libraries(vumi-assets PRIVATE game)
endif()
