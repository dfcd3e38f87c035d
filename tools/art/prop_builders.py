"""Every prop builder by name, and the build of one prop: the small props of
props.py and the places' buildings of props_places.py, which uses the former
(props.py uses neither this file nor props_places.py)."""
import blib
import props
import props_places

BUILDERS = {**props.BUILDERS, **props_places.PLACES}


def build(name, p):
    blib.reset()
    obs, ao = BUILDERS[name](p)
    meshes = [o for o in obs if o.type == "MESH"]
    blib.bake_ao(meshes, **ao)
    return obs, blib.triangles(meshes)
