# Makes pt_lr16_zip.psd and pt_lr16_zip_psdtools.png with python3-psd-tools.
from psd_tools import PSDImage
from psd_tools.constants import Compression, Tag
from psd_tools.psd.tagged_blocks import TaggedBlocks, TaggedBlock
from psd_tools.psd.layer_and_mask import LayerInfoBlock, LayerInfo

p = PSDImage.open('im_layers16.psd')
li = p._record.layer_and_mask_information
info = li.layer_info
for rec, chans in zip(info.layer_records, info.channel_image_data):
    for ci, ch in zip(rec.channel_info, chans):
        data = ch.get_data(rec.width, rec.height, p.depth)
        ch.compression = Compression.ZIP_WITH_PREDICTION if ci.id >= 0 else Compression.ZIP
        ch.set_data(data, rec.width, rec.height, p.depth)
block = LayerInfoBlock(layer_count=info.layer_count, layer_records=info.layer_records,
                       channel_image_data=info.channel_image_data)
if li.tagged_blocks is None:
    li.tagged_blocks = TaggedBlocks()
li.tagged_blocks[Tag.LAYER_16] = TaggedBlock(key=Tag.LAYER_16, data=block)
li.layer_info = LayerInfo()
p.save('pt_lr16_zip.psd')
PSDImage.open('pt_lr16_zip.psd').composite(force=True).save('pt_lr16_zip_psdtools.png')
