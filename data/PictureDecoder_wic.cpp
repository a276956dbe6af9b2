// The Windows Imaging Component: photos decoded straight to a square in one pass, and the
// photo cropper's JPEG. The game thread keeps one factory for the run in its own
// single-threaded apartment; each crop thread makes its own apartment and factory and lets
// go of both before it ends.
#include <windows.h>
#include <objbase.h>
#include <wincodec.h>

#include <cstdint>
#include <new>
#include <vector>

#include "data/PictureDecoder.h"
#include "host/Platform.h"

namespace PictureDecoder {
namespace {

// One COM object, released once by whoever holds it.
template <typename T>
struct Held {
  T* object = nullptr;
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (object) object->Release();
  }
  T** Out() { return &object; }
  T* operator->() const { return object; }
};

// The game thread's factory: the first call decides, for the run.
IWICImagingFactory* g_factory = nullptr;
bool g_imagingTried = false;

std::wstring Wide(const std::string& path) {
  const std::u16string wide = Platform::FromAnsi(path);
  return std::wstring(wide.begin(), wide.end());
}

HRESULT MakeFactory(IWICImagingFactory** factory) {
  return CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                          reinterpret_cast<void**>(factory));
}

// A thread's COM apartment for the length of a crop. Another mode already chosen by the
// thread (RPC_E_CHANGED_MODE) still lets COM work; only a call that succeeded is balanced.
struct Apartment {
  bool entered;
  Apartment() : entered(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;
  ~Apartment() {
    if (entered) CoUninitialize();
  }
};

// Every step of the crop's encoding; any failure stops it.
bool Encode(IWICImagingFactory* factory, IWICBitmapSource* source, const std::wstring& tmp, UINT width, UINT height) {
  Held<IWICStream> stream;
  Held<IWICBitmapEncoder> encoder;
  Held<IWICBitmapFrameEncode> frame;
  Held<IPropertyBag2> properties;
  if (FAILED(factory->CreateStream(stream.Out())) || FAILED(stream->InitializeFromFilename(tmp.c_str(), GENERIC_WRITE)) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.Out())) ||
      FAILED(encoder->Initialize(stream.object, WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Out(), properties.Out()))) {
    return false;
  }
  PROPBAG2 option{};
  option.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_R4;
  value.fltVal = 0.92f;
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  return SUCCEEDED(properties->Write(1, &option, &value)) && SUCCEEDED(frame->Initialize(properties.object)) &&
         SUCCEEDED(frame->SetSize(width, height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
         SUCCEEDED(frame->WriteSource(source, nullptr)) && SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

}  // namespace

bool OpenImaging() {
  if (g_imagingTried) return g_factory != nullptr;
  g_imagingTried = true;
  // The game thread stays in its apartment for the run; a mode the game chose first is no
  // failure as long as the factory can still be made.
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  if (FAILED(MakeFactory(&g_factory))) g_factory = nullptr;
  return g_factory != nullptr;
}

bool DecodeSquare(const std::string& path, uint32_t side, Picture& out) {
  out = {};
  if (!g_factory || side == 0) return false;
  Held<IWICBitmapDecoder> decoder;
  Held<IWICBitmapFrameDecode> frame;
  Held<IWICBitmapScaler> scaler;
  Held<IWICFormatConverter> converter;
  UINT width = 0, height = 0;
  if (FAILED(g_factory->CreateDecoderFromFilename(Wide(path).c_str(), nullptr, GENERIC_READ,
                                                  WICDecodeMetadataCacheOnDemand, decoder.Out())) ||
      FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(frame->GetSize(&width, &height)) || width == 0 ||
      height == 0 || FAILED(g_factory->CreateBitmapScaler(scaler.Out())) ||
      FAILED(scaler->Initialize(frame.object, side, side, WICBitmapInterpolationModeFant)) ||
      FAILED(g_factory->CreateFormatConverter(converter.Out())) ||
      FAILED(converter->Initialize(scaler.object, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                                   0.0, WICBitmapPaletteTypeCustom))) {
    return false;
  }
  std::vector<uint8_t> pixels(size_t{side} * side * 4);
  if (FAILED(converter->CopyPixels(nullptr, side * 4, static_cast<UINT>(pixels.size()), pixels.data()))) return false;
  out.width = width;
  out.height = height;
  out.pixels = std::move(pixels);
  return true;
}

CropResult WriteCrop(const std::string& path, const std::string& tmpPath, float aspect) {
  Apartment apartment;
  Held<IWICImagingFactory> factory;
  Held<IWICBitmapDecoder> decoder;
  Held<IWICBitmapFrameDecode> frame;
  Held<IWICBitmap> bitmap;
  UINT width = 0, height = 0;
  // The pixels are cached on load: the photo's file is not read again once the crop writes.
  if (FAILED(MakeFactory(factory.Out())) ||
      FAILED(factory->CreateDecoderFromFilename(Wide(path).c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnLoad,
                                                decoder.Out())) ||
      FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(frame->GetSize(&width, &height)) || width == 0 ||
      height == 0 || FAILED(factory->CreateBitmapFromSource(frame.object, WICBitmapCacheOnLoad, bitmap.Out()))) {
    return CropResult::Failed;
  }
  const int32_t kept = CropWidth(static_cast<int32_t>(width), static_cast<int32_t>(height), aspect);
  if (kept == 0) return CropResult::NothingToCut;
  Held<IWICBitmapClipper> clipper;
  const WICRect rect{(static_cast<INT>(width) - kept) / 2, 0, kept, static_cast<INT>(height)};
  if (FAILED(factory->CreateBitmapClipper(clipper.Out())) || FAILED(clipper->Initialize(bitmap.object, &rect))) {
    return CropResult::Failed;
  }
  return Encode(factory.object, clipper.object, Wide(tmpPath), static_cast<UINT>(kept), height) ? CropResult::Written
                                                                                                 : CropResult::Failed;
}

struct ThreadImaging {
  bool entered = false;
  IWICImagingFactory* factory = nullptr;
};

ThreadImaging* OpenThreadImaging() {
  auto* imaging = new (std::nothrow) ThreadImaging;
  if (!imaging) return nullptr;
  imaging->entered = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  if (FAILED(MakeFactory(&imaging->factory))) {
    imaging->factory = nullptr;
    CloseThreadImaging(imaging);
    return nullptr;
  }
  return imaging;
}

void CloseThreadImaging(ThreadImaging* imaging) {
  if (!imaging) return;
  if (imaging->factory) imaging->factory->Release();
  if (imaging->entered) CoUninitialize();
  delete imaging;
}

bool DecodeBytes(ThreadImaging* imaging, const void* bytes, uint32_t size, uint32_t maxWidth, uint32_t maxHeight,
                 Picture& out) {
  out = {};
  if (!imaging || !imaging->factory || !bytes || size == 0) return false;
  Held<IWICStream> stream;
  Held<IWICBitmapDecoder> decoder;
  Held<IWICBitmapFrameDecode> frame;
  Held<IWICFormatConverter> converter;
  UINT width = 0, height = 0;
  // The stream reads the caller's bytes in place; they outlive every object made here.
  if (FAILED(imaging->factory->CreateStream(stream.Out())) ||
      FAILED(stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(bytes)), size)) ||
      FAILED(imaging->factory->CreateDecoderFromStream(stream.object, nullptr, WICDecodeMetadataCacheOnDemand,
                                                       decoder.Out())) ||
      FAILED(decoder->GetFrame(0, frame.Out())) || FAILED(imaging->factory->CreateFormatConverter(converter.Out())) ||
      FAILED(converter->Initialize(frame.object, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom)) ||
      FAILED(converter->GetSize(&width, &height))) {
    return false;
  }
  if (width == 0 || height == 0 || width > maxWidth || height > maxHeight) return false;
  // Within the limits a row is at most 65535 x 4 bytes and the whole at most 16 GiB: the
  // 64-bit product is checked against what a buffer and a UINT copy can hold.
  const uint64_t bytesTotal = uint64_t{width} * height * 4;
  if (bytesTotal > UINT32_MAX || bytesTotal > SIZE_MAX) return false;
  std::vector<uint8_t> pixels;
  try {
    pixels.resize(static_cast<size_t>(bytesTotal));
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (FAILED(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(bytesTotal), pixels.data()))) return false;
  out.width = width;
  out.height = height;
  out.pixels = std::move(pixels);
  return true;
}

}  // namespace PictureDecoder
