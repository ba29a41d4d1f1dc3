object F: TForm1
  ClientWidth = 999999
  ClientHeight = 999999
  Font.Height = -2147483648
  PixelsPerInch = 1000000
  object Pn: TPanel
    Left = -1000000
    Top = -1000000
    Width = 1000000
    Height = 1000000
    BorderWidth = 1000000
    BevelWidth = -1000000
    Align = alRight
    AlignWithMargins = True
    Font.Size = 9223372036854775807
    object G: TStringGrid
      Left = 0
      Top = 0
      Width = 1000000
      Height = 1000000
      ColCount = 1000000
      RowCount = 1000000
      DefaultColWidth = -5
      DefaultRowHeight = 0
      Anchors = [akLeft, akTop, akRight, akBottom]
    end
    object Tabs: TPageControl
      Left = 999999
      Top = 999999
      Width = 1000000
      Height = 1000000
      Font.Height = 2147483647
      object S: TTabSheet
        Caption = 'Sheet'
      end
    end
  end
end
