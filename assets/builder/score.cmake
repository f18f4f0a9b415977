# The score file generator writes data/score.dat through the game's own ranking store. The
# store's sources are built in rather than the game library linked, so the builder depends on
# that store alone: a change elsewhere in the game neither relinks it nor rebuilds the data.
# Writing the default table never compares stage digests; this build of the store has none.
target_sources(vumi-assets PRIVATE ${CMAKE_SOURCE_DIR}/game/services/ranking.cpp
                                   ${CMAKE_SOURCE_DIR}/game/services/blowfish.cpp
                                   ${CMAKE_SOURCE_DIR}/game/services/stage_digests.cpp)
