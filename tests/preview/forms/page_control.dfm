object PagesForm: TPagesForm
  Left = 0
  Top = 0
  Caption = 'PagesForm'
  ClientHeight = 260
  ClientWidth = 360
  Color = clBtnFace
  Font.Height = -12
  Font.Name = 'DejaVu Sans'
  object Pages: TPageControl
    Left = 10
    Top = 10
    Width = 340
    Height = 240
    ActivePage = Second
    object First: TTabSheet
      Caption = 'First'
      object FirstButton: TButton
        Left = 8
        Top = 8
        Width = 75
        Height = 25
        Caption = 'One'
      end
    end
    object Second: TTabSheet
      Caption = 'Second'
      object SecondButton: TButton
        Left = 20
        Top = 30
        Width = 90
        Height = 25
        Caption = 'Two'
      end
      object SecondPanel: TPanel
        Left = 0
        Top = 100
        Width = 200
        Height = 40
        Align = alBottom
      end
    end
    object Third: TTabSheet
      Caption = 'Third'
    end
  end
end
